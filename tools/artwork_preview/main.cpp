// tavrolin-artwork-preview: renders the window's pictures the way the program loads them
// (wxBitmapBundle from SVG) and checks them against the manifest.
//
//   tavrolin-artwork-preview ARTWORK_DIR OUT_DIR [--reference PNG_DIR]
//
// Writes OUT_DIR/<scale>/<name>.png at 100 %, 150 % and 200 %, and one contact sheet per
// scale (OUT_DIR/sheet-100.png, ...). Fails when a manifest line and its SVG disagree, when
// an SVG is missing from the manifest, when an SVG uses something the SVG renderer of wx
// ignores (text, filters, masks, clipping, style sheets, images, references), or when a
// picture renders empty. With --reference, each 100 % rendering is compared with
// PNG_DIR/<name>.png made by another SVG renderer: a large difference means the renderer of
// wx dropped part of the picture. Needs a display (run it under xvfb-run).
//
// wxGTK before the fix of wxWidgets issue 24064 (Debian 12 ships 3.2.2) stores the SVG
// renderer's premultiplied colours in bitmaps that GTK takes as straight alpha: edges and
// translucent parts come out too dark. The tool finds out which case it runs in and undoes
// the premultiplication, as the program's picture loader has to.

#include <wx/bmpbndl.h>
#include <wx/dcmemory.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/wx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Picture {
  std::string name;
  int width = 0;
  int height = 0;
};

// The checks that failed in one run, each printed as it is found.
class Failures {
 public:
  void Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL %s\n", what.c_str());
    ++count_;
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

std::vector<Picture> ReadManifest(const std::string& path, Failures& failures) {
  std::vector<Picture> pictures;
  std::ifstream in(path);
  if (!in)
    failures.Fail("cannot read " + path);
  Picture p;
  while (in >> p.name >> p.width >> p.height)
    pictures.push_back(p);
  return pictures;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The number in attr="..." of the root element, or -1.
int RootAttribute(const std::string& svg, const std::string& attr) {
  const size_t root = svg.find("<svg");
  if (root == std::string::npos)
    return -1;
  const size_t end = svg.find('>', root);
  const size_t at = svg.find(" " + attr + "=\"", root);
  if (at == std::string::npos || at > end)
    return -1;
  return std::atoi(svg.c_str() + at + attr.size() + 3);
}

// The renderer of wx (nanosvg) silently ignores these.
void CheckSubset(const std::string& name, const std::string& svg, Failures& failures) {
  static const char* const kUnsupported[] = {
      "<text",      "<tspan", "<filter", "filter=", "<mask",  "mask=", "<clipPath",
      "clip-path=", "<style", "class=",  "<use",    "<image", "href=", "<pattern"};
  for (const char* token : kUnsupported) {
    if (svg.find(token) != std::string::npos)
      failures.Fail(name + ": uses " + token);
  }
}

// Whether this wx hands out SVG renderings with premultiplied colours (see above).
bool RendersPremultiplied() {
  static const char kHalfWhite[] =
      "<svg xmlns='http://www.w3.org/2000/svg' width='2' height='2' viewBox='0 0 2 2'>"
      "<rect width='2' height='2' fill='#FFFFFF' fill-opacity='0.5'/></svg>";
  const wxImage probe =
      wxBitmapBundle::FromSVG(kHalfWhite, wxSize(2, 2)).GetBitmap(wxSize(2, 2)).ConvertToImage();
  return probe.HasAlpha() && probe.GetRed(0, 0) < 200;
}

void Unpremultiply(wxImage& image) {
  if (!image.HasAlpha())
    return;
  for (int y = 0; y < image.GetHeight(); ++y) {
    for (int x = 0; x < image.GetWidth(); ++x) {
      const int a = image.GetAlpha(x, y);
      if (a == 0 || a == 255)
        continue;
      auto straight = [a](unsigned char c) {
        return static_cast<unsigned char>(std::min(255, (c * 255 + a / 2) / a));
      };
      image.SetRGB(x, y, straight(image.GetRed(x, y)), straight(image.GetGreen(x, y)),
                   straight(image.GetBlue(x, y)));
    }
  }
}

bool IsEmpty(const wxImage& image) {
  if (!image.IsOk())
    return true;
  if (!image.HasAlpha())
    return false;
  const unsigned char* alpha = image.GetAlpha();
  const size_t n = static_cast<size_t>(image.GetWidth()) * image.GetHeight();
  return std::all_of(alpha, alpha + n, [](unsigned char a) { return a == 0; });
}

// The share of pixels whose colour (weighted by coverage) or coverage differs by more than a
// quarter of the range: edges drawn a little differently stay far below 1 %, a dropped shape
// or colour does not.
double Difference(const wxImage& a, const wxImage& b) {
  if (a.GetSize() != b.GetSize())
    return 1;
  int differing = 0;
  for (int y = 0; y < a.GetHeight(); ++y) {
    for (int x = 0; x < a.GetWidth(); ++x) {
      const int aa = a.HasAlpha() ? a.GetAlpha(x, y) : 255;
      const int ab = b.HasAlpha() ? b.GetAlpha(x, y) : 255;
      const int d =
          std::max({std::abs(aa - ab), std::abs(a.GetRed(x, y) * aa - b.GetRed(x, y) * ab) / 255,
                    std::abs(a.GetGreen(x, y) * aa - b.GetGreen(x, y) * ab) / 255,
                    std::abs(a.GetBlue(x, y) * aa - b.GetBlue(x, y) * ab) / 255});
      differing += d > 64;
    }
  }
  return static_cast<double>(differing) / (a.GetWidth() * a.GetHeight());
}

// Pictures side by side in rows, tallest first, each over a checkerboard (so that
// transparency shows) with its name below.
wxImage ContactSheet(std::vector<std::pair<std::string, wxImage>> images, int width) {
  std::stable_sort(images.begin(), images.end(), [](const auto& a, const auto& b) {
    return a.second.GetHeight() > b.second.GetHeight();
  });
  const int kGap = 12, kLabel = 16;
  const wxFont font = wxFontInfo(7);
  wxBitmap measure(1, 1, 24);
  wxMemoryDC measuring(measure);
  measuring.SetFont(font);
  struct Cell {
    int x, y;
  };
  std::vector<Cell> cells;
  int x = kGap, y = kGap, row = 0;
  for (const auto& [name, image] : images) {
    const int w = std::max(image.GetWidth(), measuring.GetTextExtent(name).x);
    if (x + w + kGap > width && x > kGap) {
      x = kGap;
      y += row + kLabel + kGap;
      row = 0;
    }
    cells.push_back({x, y});
    x += w + kGap;
    row = std::max(row, image.GetHeight());
  }
  wxBitmap sheet(width, y + row + kLabel + kGap, 24);
  wxMemoryDC dc(sheet);
  dc.SetBackground(wxBrush(wxColour(0xE4, 0xE7, 0xEB)));
  dc.Clear();
  dc.SetFont(font);
  dc.SetTextForeground(wxColour(0x1E, 0x23, 0x29));
  for (size_t i = 0; i < images.size(); ++i) {
    const wxImage& image = images[i].second;
    const Cell c = cells[i];
    dc.SetPen(*wxTRANSPARENT_PEN);
    for (int cy = 0; cy < image.GetHeight(); cy += 8) {
      for (int cx = 0; cx < image.GetWidth(); cx += 8) {
        const bool dark = ((cx + cy) / 8) % 2;
        dc.SetBrush(wxBrush(dark ? wxColour(0x9A, 0xA3, 0xAE) : wxColour(0xB8, 0xBF, 0xC8)));
        dc.DrawRectangle(c.x + cx, c.y + cy, std::min(8, image.GetWidth() - cx),
                         std::min(8, image.GetHeight() - cy));
      }
    }
    dc.DrawBitmap(wxBitmap(image), c.x, c.y, true);
    dc.DrawText(images[i].first, c.x, c.y + image.GetHeight() + 2);
  }
  dc.SelectObject(wxNullBitmap);
  return sheet.ConvertToImage();
}

int Run(const std::string& artwork, const std::string& out, const std::string& reference) {
  Failures failures;
  std::vector<Picture> pictures = ReadManifest(artwork + "/manifest.txt", failures);
  std::map<std::string, bool> listed;
  for (const Picture& p : pictures)
    listed[p.name] = true;
  wxArrayString files;
  wxDir::GetAllFiles(artwork, &files, "*.svg", wxDIR_FILES);
  for (const wxString& file : files) {
    const std::string name = wxFileName(file).GetName().ToStdString();
    if (!listed.count(name))
      failures.Fail(name + ".svg is not in the manifest");
  }

  const bool premultiplied = RendersPremultiplied();
  if (premultiplied)
    std::printf("this wx renders SVG with premultiplied colours: undone here\n");
  const double kScales[] = {1.0, 1.5, 2.0};
  for (double scale : kScales) {
    const std::string dir = out + "/" + std::to_string(static_cast<int>(scale * 100));
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::vector<std::pair<std::string, wxImage>> rendered;
    for (const Picture& p : pictures) {
      const std::string path = artwork + "/" + p.name + ".svg";
      const std::string svg = ReadText(path);
      if (svg.empty()) {
        if (scale == 1.0)
          failures.Fail(p.name + ".svg is missing or empty");
        continue;
      }
      if (scale == 1.0) {
        CheckSubset(p.name, svg, failures);
        if (RootAttribute(svg, "width") != p.width || RootAttribute(svg, "height") != p.height)
          failures.Fail(p.name + ": the SVG's size differs from the manifest's");
      }
      const wxSize size(p.width, p.height);
      const wxBitmapBundle bundle = wxBitmapBundle::FromSVGFile(path, size);
      const wxSize scaled(static_cast<int>(std::lround(p.width * scale)),
                          static_cast<int>(std::lround(p.height * scale)));
      wxImage image = bundle.GetBitmap(scaled).ConvertToImage();
      if (premultiplied)
        Unpremultiply(image);
      if (IsEmpty(image)) {
        failures.Fail(p.name + " renders empty at " + std::to_string(scale));
        continue;
      }
      image.SaveFile(dir + "/" + p.name + ".png", wxBITMAP_TYPE_PNG);
      if (scale == 1.0 && !reference.empty()) {
        wxImage other(reference + "/" + p.name + ".png", wxBITMAP_TYPE_PNG);
        const double diff = other.IsOk() ? Difference(image, other) : 1;
        std::printf("%-28s %.2f %% of its pixels differ from the reference\n", p.name.c_str(),
                    diff * 100);
        if (diff > 0.01)
          failures.Fail(p.name + " renders differently from the reference");
      }
      rendered.emplace_back(p.name, image);
    }
    const std::string sheet =
        out + "/sheet-" + std::to_string(static_cast<int>(scale * 100)) + ".png";
    ContactSheet(rendered, static_cast<int>(1700 * scale)).SaveFile(sheet, wxBITMAP_TYPE_PNG);
    std::printf("%s: %zu pictures\n", sheet.c_str(), rendered.size());
  }
  return failures.count() == 0 ? 0 : 1;
}

// The exit code lands in *result: wxEntry deletes the application object
// before main could ask it.
class PreviewApp : public wxApp {
 public:
  explicit PreviewApp(int* result) : result_(result) {}

  bool OnInit() override {
    wxInitAllImageHandlers();
    if (argc < 3) {
      std::fprintf(stderr, "usage: %s ARTWORK_DIR OUT_DIR [--reference PNG_DIR]\n",
                   argv[0].ToStdString().c_str());
      return false;
    }
    std::string reference;
    if (argc >= 5 && argv[3] == "--reference")
      reference = argv[4].ToStdString();
    *result_ = Run(argv[1].ToStdString(), argv[2].ToStdString(), reference);
    return false;
  }

 private:
  int* result_;
};

}  // namespace

int main(int argc, char** argv) {
  int result = 2;
  wxApp::SetInstance(new PreviewApp(&result));
  wxEntry(argc, argv);
  return result;
}
