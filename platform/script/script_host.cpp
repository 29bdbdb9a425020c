// SPDX-License-Identifier: MIT
// platform/script/script_host.cpp — steps, shots and the log of the scripted host.
#include "platform/script/script_host.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cctype>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/core/colour_table.h"
#include "platform/core/display.h"
#include "platform/core/keyboard.h"
#include "platform/core/mouse_driver.h"
#include "platform/core/runtime.h"
#include "platform/core/stop_signals.h"
#include "platform/screen/screen_image.h"

namespace ScriptHost {
namespace {

using Platform::Keyboard::Key;

// A key named in a script: one of the keyboard's named keys, or ctrl-a .. ctrl-z.
bool ScriptKey(const std::string& name, Key& key) {
  if (name.size() == 6 && name.compare(0, 5, "ctrl-") == 0 && name[5] >= 'a' && name[5] <= 'z') {
    key = Platform::Keyboard::CtrlLetter(name[5]);
    return true;
  }
  return Platform::Keyboard::KeyNamed(name, key);
}

bool ParseInt(const std::string& word, int& value) {
  if (word.empty() || word.size() > 9) return false;
  std::size_t i = word[0] == '-' ? 1 : 0;
  if (i == word.size()) return false;
  for (std::size_t j = i; j < word.size(); ++j) {
    if (!std::isdigit(static_cast<unsigned char>(word[j]))) return false;
  }
  value = std::stoi(word);
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

class Scripted final : public Platform::Host {
 public:
  Scripted(const std::vector<Step>& steps, const Options& options) : steps_(steps), options_(options) {
    if (!options.logPath.empty()) log_.open(options.logPath, std::ios::trunc);
  }

  void MousePolled() override { TakeStep(); }
  void KeyboardEmpty() override {
    Feed();
    while (Platform::Keyboard::Buffered() == 0) TakeStep();
  }
  void KeyTested() override {
    Feed();
    if (!options_.config.mouse && Platform::Keyboard::Buffered() == 0) TakeStep();
  }
  void Delay(std::uint32_t ms) override { Log("delay " + std::to_string(ms)); }
  void Tone(std::uint32_t hz) override { Log(hz == 0 ? "silence" : "tone " + std::to_string(hz)); }
  void ModeSet(std::uint8_t mode) override { Log("mode " + std::to_string(mode)); }
  void PointerMoved(int, int) override {}

  void Log(const std::string& line) {
    if (log_.is_open()) log_ << line << '\n';
  }
  bool scriptEnded() const { return scriptEnded_; }

 private:
  // Keys of a `type` wait here while the keyboard buffer is full.
  void Feed() {
    while (!pending_.empty() && Platform::Keyboard::Push(pending_.front())) pending_.pop_front();
  }

  void TakeStep() {
    Platform::StopSignals::EndRunIfAsked();   // also while a key read waits through idle steps
    Feed();
    if (idleLeft_ > 0) {
      --idleLeft_;
      return;
    }
    if (next_ >= steps_.size()) {
      scriptEnded_ = true;
      Platform::Runtime::Halt(255);
    }
    const Step& s = steps_[next_++];
    switch (s.kind) {
      case Step::Kind::Move:
        Platform::MouseDriver::Move(s.a * 2, s.b);
        break;
      case Step::Kind::Mouse:
        Platform::MouseDriver::Move(s.a, s.b);
        break;
      case Step::Kind::Click:
        for (int i = 0; i < s.b; ++i) Platform::MouseDriver::Press(s.a);
        break;
      case Step::Kind::Key:
      case Step::Kind::Type:
        if (s.ctrlBreak) Platform::Keyboard::Break();
        for (std::size_t i = 0; i + 1 < s.keys.size(); i += 2) pending_.push_back({s.keys[i], s.keys[i + 1]});
        Feed();
        break;
      case Step::Kind::Idle:
        idleLeft_ = s.a > 0 ? s.a - 1 : 0;
        break;
      case Step::Kind::Shot:
        Shot(s.name);
        break;
    }
  }

  void Shot(const std::string& name) {
    const std::string base = options_.shotsDir + "/" + name;
    std::ofstream raw;
    if (Platform::Display::InGraphicsMode()) {
      raw.open(base + ".vga", std::ios::binary | std::ios::trunc);
      raw.write(reinterpret_cast<const char*>(Platform::Display::Graphics()), Platform::Display::kGraphicsBytes);
      const auto& dac = Platform::ColourTable::Entries();
      raw.write(reinterpret_cast<const char*>(dac.data()), static_cast<std::streamsize>(dac.size()));
    } else {
      raw.open(base + ".txt", std::ios::binary | std::ios::trunc);
      raw.write(reinterpret_cast<const char*>(Platform::Display::TextMemory(Platform::Display::ShownTextSegment())),
                Platform::Display::kTextBytes);
    }
    if (!raw) std::cerr << "runica-script: cannot write " << base << '\n';
    raw.close();
    static bool fontLoaded = Platform::ScreenImage::LoadTextFont();
    (void)fontLoaded;
    Platform::ScreenImage::Image image;
    Platform::ScreenImage::Render(image, true, true);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), image.width, image.height, 32,
                                                              image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr || IMG_SavePNG(surface, (base + ".png").c_str()) != 0) {
      std::cerr << "runica-script: cannot write " << base << ".png\n";
    }
    SDL_FreeSurface(surface);
  }

  const std::vector<Step>& steps_;
  const Options& options_;
  std::ofstream log_;
  std::deque<Key> pending_;
  std::size_t next_ = 0;
  int idleLeft_ = 0;
  bool scriptEnded_ = false;
};

}  // namespace

bool ParseScript(const std::string& text, std::vector<Step>& steps, std::string& error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const auto words = Words(line);
    if (words.empty()) continue;
    const std::string& verb = words[0];
    Step s{};
    s.line = number;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why + ": " + line;
      return false;
    };
    if (verb == "move" || verb == "mouse") {
      if (words.size() != 3 || !ParseInt(words[1], s.a) || !ParseInt(words[2], s.b)) return fail("expected two numbers");
      s.kind = verb == "move" ? Step::Kind::Move : Step::Kind::Mouse;
    } else if (verb == "click") {
      s.kind = Step::Kind::Click;
      s.b = 1;
      std::size_t i = 1;
      if (i < words.size() && (words[i] == "left" || words[i] == "right")) s.a = words[i++] == "right" ? 1 : 0;
      if (i < words.size() && (!ParseInt(words[i++], s.b) || s.b < 0)) return fail("expected a count");
      if (i != words.size()) return fail("too many words");
    } else if (verb == "key") {
      s.kind = Step::Kind::Key;
      if (words.size() != 2) return fail("expected one key");
      const std::string& k = words[1];
      if (k.size() == 1 && static_cast<unsigned char>(k[0]) > 32 && static_cast<unsigned char>(k[0]) < 127) {
        s.keys = {static_cast<unsigned char>(k[0]), 0};
      } else if (k == "ctrl-break") {
        s.ctrlBreak = true;
      } else if (Key named; ScriptKey(k, named)) {
        s.keys = {named.ascii, named.scan};
      } else {
        return fail("unknown key");
      }
    } else if (verb == "type") {
      s.kind = Step::Kind::Type;
      const std::size_t at = line.find("type") + 4;
      const std::string rest = at < line.size() ? line.substr(at + 1) : std::string();
      for (unsigned char c : rest) {
        s.keys.push_back(c);
        s.keys.push_back(0);
      }
    } else if (verb == "idle") {
      s.kind = Step::Kind::Idle;
      if (words.size() != 2 || !ParseInt(words[1], s.a) || s.a < 0) return fail("expected a count");
      if (s.a == 0) continue;
    } else if (verb == "shot") {
      s.kind = Step::Kind::Shot;
      if (words.size() != 2) return fail("expected a name");
      s.name = words[1];
      if (s.name.find('/') != std::string::npos) return fail("a shot name is a plain file name");
    } else {
      return fail("unknown step");
    }
    steps.push_back(std::move(s));
  }
  return true;
}

Outcome Run(const std::vector<Step>& steps, const Options& options, const std::function<void()>& program) {
  Scripted host(steps, options);
  const auto result = Platform::RunProgram(host, options.config, program);
  host.Log("exit " + std::to_string(result.exitCode));
  Outcome outcome;
  outcome.exitCode = result.exitCode;
  outcome.scriptEnded = host.scriptEnded();
  outcome.errorMessage = result.errorMessage;
  return outcome;
}

}  // namespace ScriptHost
