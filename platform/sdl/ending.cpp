// SPDX-License-Identifier: MIT
// platform/sdl/ending.cpp — the ending signals and the close question.
#include "platform/sdl/ending.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/core/stop_signals.h"

namespace SdlHost::Ending {
namespace {

constexpr int kQuitButton = 1;
constexpr int kStayButton = 0;
constexpr auto kCheckEvery = std::chrono::milliseconds(20);

const char kQuestion[] =
    "Glyphs have been stored since the last SAVE. Quit Runica and lose them?\n\n"
    "To keep them, choose Cancel, then LETTERS, SAVE.";

// What the box's thread and the waiting one share.
struct Box {
  std::atomic<bool> done{false};
  std::atomic<pid_t> thread{0};
  int status = -1;
  int button = -1;
};

// SDL shows the box from a process of its own that the asking thread forks and waits for
// (on X11 and, through zenity, on Wayland); ending those processes makes the wait return.
// A forked box keeps this program's signal handlers, so only SIGKILL is sure to end it.
void EndProcessesOf(pid_t thread) {
  if (thread == 0) return;
  std::ifstream children("/proc/self/task/" + std::to_string(thread) + "/children");
  pid_t child = 0;
  while (children >> child) {
    if (child > 0) ::kill(child, SIGKILL);
  }
}

}  // namespace

bool SignalArrived() { return Platform::StopSignals::Pending(); }

// Shows `data` from a thread of its own and waits for it, ending the box at once when a
// signal arrives; Failed when no box could be shown.
Answer ShowBox(const SDL_MessageBoxData& data, int& button) {
  auto box = std::make_shared<Box>();
  std::thread showing([box, &data] {
    box->thread = ::gettid();
    int pressed = -1;
    box->status = SDL_ShowMessageBox(&data, &pressed);
    box->button = pressed;
    box->done = true;
  });
  bool signalled = false;
  while (!box->done) {
    if (SignalArrived()) {
      signalled = true;
      EndProcessesOf(box->thread);
    }
    std::this_thread::sleep_for(kCheckEvery);
  }
  showing.join();
  button = box->button;
  if (signalled || SignalArrived()) return Answer::Signal;
  return box->status == 0 ? Answer::Stay : Answer::Failed;
}

Answer AskBeforeClosing(SDL_Window* window) {
  // Cancel is the default of both Enter and Esc: a key pressed without reading never loses
  // the glyphs.
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kStayButton, "Cancel"},
      {0, kQuitButton, "Quit and lose them"},
  };
  const SDL_MessageBoxData data{SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT, window, "Quit Runica?",
                                kQuestion, 2, buttons, nullptr};
  int button = kStayButton;
  const Answer shown = ShowBox(data, button);
  if (shown != Answer::Stay) return shown;
  return button == kQuitButton ? Answer::Quit : Answer::Stay;
}

void ShowError(SDL_Window* window, const char* title, const std::string& text) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Close"},
  };
  const SDL_MessageBoxData data{SDL_MESSAGEBOX_ERROR, window, title, text.c_str(), 1, buttons, nullptr};
  int button = 0;
  ShowBox(data, button);
}

}  // namespace SdlHost::Ending
