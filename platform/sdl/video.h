// SPDX-License-Identifier: MIT
// platform/sdl/video.h — the window and what it shows: the frame of the window's size
// (platform/frontend's frame pipeline), of which only what changed is handed to the window,
// at most once a display refresh.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frontend/frame_pipeline.h"
#include "platform/frontend/pacing.h"
#include "platform/screen/picture_area.h"
#include "platform/sdl/frame_trace.h"
#include "platform/sdl/shm_present.h"
#include "platform/sdl/wayland_present.h"

namespace SdlHost {

class Video {
 public:
  explicit Video(FrameTrace& trace) : trace_(trace) {}
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  // Opens the window and what draws into it. False, with a line for the user in `error`,
  // when it cannot.
  bool Open(std::string& error);
  void Close();
  SDL_Window* Window() const { return window_; }
  // The title "Runica — NAME", with " *" while `unsaved`, once `fontName` is not empty; the
  // start title before. Set only when it changes.
  void NameFontInTitle(const std::string& fontName, bool unsaved);
  void WindowSize(int& w, int& h) const;
  // Where the screen now in force is shown in the window, in the scaling in force.
  Platform::PictureArea::Area Picture() const;

  // The next frame shown is drawn whole (the window was exposed or resized, or the mode
  // was set).
  void Invalidate() { frame_.Invalidate(); }
  void ToggleFullScreen();
  // Sharp scaling to integer and back.
  void ToggleScale() { frame_.ToggleScale(); }
  // Shows what of the screen differs from what was last shown, unless a frame was shown
  // less than a display refresh ago; true when it showed a frame.
  bool PresentIfChanged();
  // How long a wait may last, at most `longest`: until the text blink or cursor next turns
  // or, when a look for a frame came too soon after the last, until the next is due.
  std::uint32_t NextWait(std::uint32_t longest) const;
  // A change waits for the next refresh: the program has drawn what its input asked for.
  bool FrameHeldBack() const { return heldBack_; }
  // Whether the frame shown last was only a turn of the text blink or cursor.
  bool ShownOnlyATurn() const { return frame_.OnlyATurn(); }

 private:
  // Where frames go: the window's own surface (shared memory on X11 and on Wayland, no GPU
  // needed) or a renderer's texture of the window's size. Both show the same frame pixel
  // for pixel.
  enum class Path { kSurface, kRenderer };

  bool OpenRenderer(std::string& error);
  // Draws what changed into the frame and shows it.
  void Present();
  bool OutputSize(int& w, int& h);
  void Show();

  FrameTrace& trace_;
  Path path_ = Path::kSurface;
  SDL_Window* window_ = nullptr;
  std::string titleFont_;   // what the title names now: empty for the start title
  bool titleUnsaved_ = false;
  SDL_Surface* surface_ = nullptr;  // the window's, as last drawn into
  // On X11 the surface path hands frames over through a shared image of our own, which
  // does not wait for the server; SDL's window surface where there is none.
  ShmPresent shm_;
  std::uint32_t* shmPixels_ = nullptr;
  // On Wayland, where SDL has no window surface but one emulated through OpenGL, the
  // surface path is buffers of our own.
  WaylandPresent wayland_;
  SDL_Renderer* renderer_ = nullptr;
  bool software_ = false;  // renderer_ is SDL's software renderer, drawing into the window's framebuffer
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;

  // The window's pixels as they should look, and the rectangles of it drawn since shown.
  Platform::FramePipeline::Frame frame_;
  std::vector<SDL_Rect> drawn_;
  Platform::Pacing::RefreshClock refresh_;
  // The program looked for a frame before the next one was due: wake for it when it is.
  bool heldBack_ = false;
};

}  // namespace SdlHost
