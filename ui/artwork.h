// The window's pictures: one SVG source per picture resource, beside the
// program in "artwork/", loaded as bitmap bundles that render sharp at any
// scaling. Main thread.
#pragma once

#include <wx/bmpbndl.h>
#include <wx/dc.h>

#include <string>
#include <string_view>

namespace tav {

class Artwork {
 public:
  // The folder of the pictures (a host path ending in "/"); by default the
  // executable's folder + "artwork/".
  static void SetFolder(const std::string& folder);
  static const std::string& Folder();
  // The picture at its size from the manifest; an empty bundle (logged) when
  // it is missing.
  static wxBitmapBundle Get(std::string_view name);
  static bool Exists(std::string_view name);
  // The picture for drawing on dc, rendered at the dc's scaling.
  static wxBitmap BitmapFor(std::string_view name, const wxDC& dc);
  // Its size at 100 %; 0 × 0 when unknown.
  static wxSize Size(std::string_view name);
};

}  // namespace tav
