/*
 * Copies a rectangle of the X server's root window into a wxImage by reading it as a ZPixmap and
 * splitting each pixel into red, green and blue bytes through the image's channel masks. Each call
 * opens and closes its own display connection, so no state is kept between calls.
 */
#include "tools/screenshots/screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace tav::screenshots {

namespace {

// The position of a colour channel in a pixel, from its mask.
int Shift(unsigned long mask) {
  // Counts the mask's trailing zero bits, e.g. 0x00ff00 gives 8; a zero mask gives 0.
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

wxImage GrabScreen(const wxRect& rect) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return {};
  // What the program has sent is drawn before it is read.
  XSync(display, False);
  // A failed read leaves pixels null, and the still-empty image is returned.
  XImage* pixels = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y,
                             static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height),
                             AllPlanes, ZPixmap);
  wxImage image;
  if (pixels) {
    image.Create(rect.width, rect.height, false);
    unsigned char* rgb = image.GetData();
    const int red = Shift(pixels->red_mask);
    const int green = Shift(pixels->green_mask);
    const int blue = Shift(pixels->blue_mask);
    for (int y = 0; y < rect.height; ++y) {
      for (int x = 0; x < rect.width; ++x) {
        // Each channel is masked out of the pixel and shifted down to bit 0, so with a green mask
        // of 0x00ff00 the pixel 0x123456 gives green 0x34.
        const unsigned long pixel = XGetPixel(pixels, x, y);
        *rgb++ = static_cast<unsigned char>((pixel & pixels->red_mask) >> red);
        *rgb++ = static_cast<unsigned char>((pixel & pixels->green_mask) >> green);
        *rgb++ = static_cast<unsigned char>((pixel & pixels->blue_mask) >> blue);
      }
    }
    XDestroyImage(pixels);
  }
  XCloseDisplay(display);
  return image;
}

}  // namespace tav::screenshots
