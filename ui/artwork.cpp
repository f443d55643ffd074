#include "ui/artwork.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "core/log_engine.h"

namespace tav {

namespace {

struct ArtworkState {
  std::string folder;
  std::map<std::string, wxSize, std::less<>> sizes;
  std::map<std::string, wxBitmapBundle, std::less<>> bundles;
  bool manifest_read = false;
};

ArtworkState& State() {
  static ArtworkState* state = new ArtworkState;
  if (state->folder.empty()) {
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    state->folder = exe.GetPath(wxPATH_GET_SEPARATOR).ToStdString() + "artwork/";
  }
  return *state;
}

void ReadManifest(ArtworkState& s) {
  if (s.manifest_read)
    return;
  s.manifest_read = true;
  std::ifstream in(s.folder + "manifest.txt");
  std::string name;
  int w = 0, h = 0;
  while (in >> name >> w >> h)
    s.sizes[name] = wxSize(w, h);
}

// wxGTK before the fix of wxWidgets issue 24064 hands out SVG renderings with
// premultiplied colours in bitmaps that GTK takes as straight alpha.
bool RendersPremultiplied() {
  static const bool premultiplied = [] {
    static const char kHalfWhite[] =
        "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2' viewBox='0 0 2 2'>"
        "<rect width='2' height='2' fill='#FFFFFF' fill-opacity='0.5'/></svg>";
    const wxImage probe =
        wxBitmapBundle::FromSVG(kHalfWhite, wxSize(2, 2)).GetBitmap(wxSize(2, 2)).ConvertToImage();
    return probe.HasAlpha() && probe.GetRed(0, 0) < 200;
  }();
  return premultiplied;
}

void Unpremultiply(wxImage& image) {
  if (!image.HasAlpha())
    return;
  unsigned char* rgb = image.GetData();
  const unsigned char* alpha = image.GetAlpha();
  const int pixels = image.GetWidth() * image.GetHeight();
  for (int i = 0; i < pixels; ++i) {
    const int a = alpha[i];
    if (a == 0 || a == 255)
      continue;
    for (int c = 0; c < 3; ++c)
      rgb[i * 3 + c] =
          static_cast<unsigned char>(std::min(255, (rgb[i * 3 + c] * 255 + a / 2) / a));
  }
}

// An SVG bundle whose renderings are made straight-alpha where needed, each
// size rendered once.
class StraightSvgBundle : public wxBitmapBundleImpl {
 public:
  StraightSvgBundle(wxBitmapBundle svg, wxSize size) : svg_(std::move(svg)), size_(size) {}
  wxSize GetDefaultSize() const override { return size_; }
  wxSize GetPreferredBitmapSizeAtScale(double scale) const override {
    return wxSize(wxRound(size_.x * scale), wxRound(size_.y * scale));
  }
  wxBitmap GetBitmap(const wxSize& size) override {
    for (const auto& [made, bitmap] : made_) {
      if (made == size)
        return bitmap;
    }
    wxImage image = svg_.GetBitmap(size).ConvertToImage();
    Unpremultiply(image);
    wxBitmap bitmap(image);
    made_.emplace_back(size, bitmap);
    return bitmap;
  }

 private:
  wxBitmapBundle svg_;
  wxSize size_;
  std::vector<std::pair<wxSize, wxBitmap>> made_;
};

}  // namespace

void Artwork::SetFolder(const std::string& folder) {
  ArtworkState& s = State();
  s.folder = folder;
  s.sizes.clear();
  s.bundles.clear();
  s.manifest_read = false;
}

const std::string& Artwork::Folder() {
  return State().folder;
}

wxSize Artwork::Size(std::string_view name) {
  ArtworkState& s = State();
  ReadManifest(s);
  const auto it = s.sizes.find(name);
  return it == s.sizes.end() ? wxSize(0, 0) : it->second;
}

bool Artwork::Exists(std::string_view name) {
  return Size(name) != wxSize(0, 0) &&
         wxFileName::FileExists(State().folder + std::string(name) + ".svg");
}

wxBitmapBundle Artwork::Get(std::string_view name) {
  ArtworkState& s = State();
  if (const auto it = s.bundles.find(name); it != s.bundles.end())
    return it->second;
  const wxSize size = Size(name);
  const std::string path = s.folder + std::string(name) + ".svg";
  wxBitmapBundle bundle;
  if (size != wxSize(0, 0) && wxFileName::FileExists(path))
    bundle = wxBitmapBundle::FromSVGFile(path, size);
  if (!bundle.IsOk()) {
    XLog::Error("LoadPicture", "Not exists", 0, std::string(name));
  } else if (RendersPremultiplied()) {
    bundle = wxBitmapBundle::FromImpl(new StraightSvgBundle(bundle, size));
  }
  s.bundles.emplace(std::string(name), bundle);
  return bundle;
}

wxBitmap Artwork::BitmapFor(std::string_view name, const wxDC& dc) {
  const wxBitmapBundle bundle = Get(name);
  if (!bundle.IsOk())
    return wxBitmap();
  const double scale = dc.GetContentScaleFactor();
  wxBitmap bitmap = bundle.GetBitmap(bundle.GetDefaultSize() * scale);
  bitmap.SetScaleFactor(scale);
  return bitmap;
}

}  // namespace tav
