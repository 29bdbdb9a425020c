// SPDX-License-Identifier: MIT
// runica-convert against damaged and hostile pictures of every format it reads: files cut
// short, bytes flipped, sizes declared far beyond the picture's bytes. Each is run as a
// process with a time limit that catches a hang and its peak memory measured; it either
// converts or says one line, exits with 2 and writes nothing.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "convert/base/convert_files.h"
#include "convert/pictures/cel_file.h"
#include "convert/pictures/decode_sandbox.h"
#include "convert/pictures/picture_decode.h"
#include "support/convert_run.h"
#include "support/script_run.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using TestSupport::ScratchDir;
namespace fs = std::filesystem;

// ---- running runica-convert with limits -------------------------------------------------

constexpr auto kTimeLimit = std::chrono::seconds(60);
constexpr long kMemoryLimitKb = 1L << 20;  // 1 GiB

struct Outcome {
  int exitCode = -1;
  int signal = 0;
  bool hung = false;
  long peakKb = 0;  // the largest resident size of the program and of its children
  std::string out, err;
};

using TestSupport::ReadText;

Outcome Convert(const ScratchDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), RUNICA_CONVERT_EXE);
  const fs::path outPath = dir.out() / "stdout.txt", errPath = dir.out() / "stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(120);
    if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr)) _exit(121);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(122);
  }
  Outcome o;
  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  while (wait4(pid, &status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      o.hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  o.peakKb = usage.ru_maxrss;
  if (WIFEXITED(status)) o.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) o.signal = WTERMSIG(status);
  o.out = ReadText(outPath);
  o.err = ReadText(errPath);
  return o;
}

bool OneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

// Runs `picture IN OUT.CEL --palette OUT.COL` on `bytes` and checks what every picture
// must give: within the time and memory limits, no crash; either both files written and
// named, or one line "runica-convert: IN: REASON", exit 2 and the folder as it was.
// Returns the outcome for the caller's own checks.
Outcome ConvertAny(const std::string& name, const Bytes& bytes) {
  ScratchDir dir;
  dir.Write(name, bytes);
  const auto before = TestSupport::FolderSnapshot(dir.path());
  const Outcome o = Convert(dir, {"picture", name, "OUT.CEL", "--palette", "OUT.COL"});
  EXPECT_FALSE(o.hung) << "still running after 60 s";
  EXPECT_EQ(o.signal, 0) << "killed by signal " << o.signal << ": " << o.err;
  EXPECT_LE(o.peakKb, kMemoryLimitKb);
  if (o.exitCode == 0) {
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out.rfind("wrote OUT.CEL: ", 0), 0u) << o.out;
    EXPECT_EQ(fs::file_size(dir.path() / "OUT.CEL"), Convert::kCelBytes);
    EXPECT_EQ(fs::file_size(dir.path() / "OUT.COL"), 768u);
  } else {
    EXPECT_EQ(o.exitCode, 2) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err.rfind("runica-convert: " + name + ": ", 0), 0u) << o.err;
    EXPECT_TRUE(OneLine(o.err)) << "not one line: " << o.err.substr(0, 2000);
    EXPECT_EQ(TestSupport::FolderSnapshot(dir.path()), before);
  }
  return o;
}

// ---- the pictures -----------------------------------------------------------------------

void Put(Bytes& b, std::size_t at, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutBig(Bytes& b, std::size_t at, std::uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(v >> (8 * (n - 1 - i)));
}

constexpr int kW = 48, kH = 32;

// An uncompressed 8-bit BMP of 40 colours in diagonal bands.
Bytes SeedBmp() {
  const std::size_t offset = 14 + 40 + 1024, size = offset + kW * kH;
  Bytes b(size, 0);
  b[0] = 'B', b[1] = 'M';
  Put(b, 2, static_cast<std::uint32_t>(size), 4);
  Put(b, 10, static_cast<std::uint32_t>(offset), 4);
  Put(b, 14, 40, 4);
  Put(b, 18, kW, 4);
  Put(b, 22, kH, 4);
  Put(b, 26, 1, 2);
  Put(b, 28, 8, 2);
  Put(b, 46, 256, 4);
  for (std::size_t i = 0; i < 40; ++i) {
    b[54 + 4 * i] = static_cast<std::uint8_t>(i * 6), b[55 + 4 * i] = static_cast<std::uint8_t>(255 - i * 6),
               b[56 + 4 * i] = static_cast<std::uint8_t>(i * 3);
  }
  for (std::size_t p = 0; p < kW * kH; ++p) b[offset + p] = static_cast<std::uint8_t>((p % kW + p / kW) % 40);
  return b;
}

// The seed of each format, made by ImageMagick from the BMP.
Bytes Seed(const std::string& format) {
  ScratchDir dir;
  dir.Write("seed.bmp", SeedBmp());
  if (format == "bmp") return dir.Read("seed.bmp");
  std::vector<std::string> args = {"seed.bmp"};
  if (format == "png") args.push_back("png8:seed.png");
  if (format == "gif") args.push_back("seed.gif");
  if (format == "pcx") args.insert(args.end(), {"-type", "Palette", "seed.pcx"});
  if (format == "tga") args.insert(args.end(), {"-type", "Palette", "-compress", "RLE", "seed.tga"});
  if (format == "jpg") args.insert(args.end(), {"-resize", "200%", "-quality", "90", "seed.jpg"});
  const TestSupport::ProgramResult r = TestSupport::RunImageMagick(dir, args);
  EXPECT_EQ(r.exitCode, 0) << r.stderrText;
  return dir.Read("seed." + format);
}

// PNG chunks, with their CRC right or, for a damaged one, wrong.
Bytes Chunk(const std::string& type, const Bytes& data, bool goodCrc = true) {
  Bytes c(4, 0);
  PutBig(c, 0, static_cast<std::uint32_t>(data.size()), 4);
  c.insert(c.end(), type.begin(), type.end());
  c.insert(c.end(), data.begin(), data.end());
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, c.data() + 4, static_cast<uInt>(c.size() - 4)));
  if (!goodCrc) crc ^= 0x5A5A5A5A;
  c.resize(c.size() + 4);
  PutBig(c, c.size() - 4, crc, 4);
  return c;
}

const Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

Bytes Ihdr(std::uint32_t w, std::uint32_t h) {
  Bytes d(13, 0);
  PutBig(d, 0, w, 4);
  PutBig(d, 4, h, 4);
  d[8] = 8, d[9] = 3;  // 8-bit palette
  return Chunk("IHDR", d);
}

// A paletted PNG of w x h pixels, all index `index` of a two-colour palette, written
// here; `extra` goes between IHDR and PLTE.
Bytes BlankPng(std::uint32_t w, std::uint32_t h, const Bytes& extra = {}, std::uint8_t index = 1) {
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(h) * (w + 1));
  for (std::uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), w, index);
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(size);
  compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
  packed.resize(size);
  Bytes b = kPngSignature;
  for (const Bytes& c : {Ihdr(w, h), extra, Chunk("PLTE", {0, 0, 0, 200, 100, 50}), Chunk("IDAT", packed),
                         Chunk("IEND", {})}) {
    b.insert(b.end(), c.begin(), c.end());
  }
  return b;
}

std::size_t Find(const Bytes& b, const Bytes& what, std::size_t from = 0) {
  const auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), what.begin(), what.end());
  EXPECT_NE(it, b.end()) << "marker not found";
  return static_cast<std::size_t>(it - b.begin());
}

Bytes Cut(Bytes b, std::size_t size) {
  b.resize(std::min(size, b.size()));
  return b;
}

// Where a GIF's first image descriptor starts: after the screen, its colour table and any
// extensions.
std::size_t GifImageAt(const Bytes& b) {
  std::size_t at = 13 + ((b[10] & 0x80) ? 3u << ((b[10] & 7) + 1) : 0u);
  while (b.at(at) == 0x21) {
    at += 2;
    while (b.at(at) != 0) at += b[at] + 1u;
    ++at;
  }
  return at;
}

// ---- the table --------------------------------------------------------------------------

struct Hostile {
  std::string name;        // the file's name, which also tells a TGA
  std::string what;        // what is done to the seed
  std::function<Bytes(Bytes)> make;
  std::string says;        // a part of the reason
};

std::vector<Hostile> Table() {
  const auto huge = [](std::function<void(Bytes&)> set) {
    return [set](Bytes b) {
      set(b);
      return b;
    };
  };
  std::vector<Hostile> t;
  for (const std::string format : {"png", "gif", "bmp", "pcx", "tga", "jpg"}) {
    const std::string name = "in." + format;
    t.push_back({name, "cut in the header", [](Bytes b) { return Cut(b, 20); }, "truncated"});
    t.push_back({name, "cut in half", [](Bytes b) { return Cut(b, b.size() / 2); }, "truncated"});
    t.push_back({name, "without its last byte", [](Bytes b) { return Cut(b, b.size() - 1); },
                 "truncated"});
  }
  // Sizes far beyond the bytes that follow, and beyond the limits.
  for (const auto& [w, h] : {std::pair{65535u, 65535u}, std::pair{8192u, 8193u}, std::pair{16385u, 1u}}) {
    t.push_back({"in.png", std::to_string(w) + "x" + std::to_string(h), [w = w, h = h](Bytes b) {
                   // The seed's header replaced; its colour type stays.
                   Bytes out = kPngSignature, ihdr = Ihdr(w, h);
                   std::copy_n(b.begin() + 16 + 8, 5, ihdr.begin() + 16);
                   ihdr = Chunk("IHDR", Bytes(ihdr.begin() + 8, ihdr.begin() + 21));
                   out.insert(out.end(), ihdr.begin(), ihdr.end());
                   out.insert(out.end(), b.begin() + 33, b.end());
                   return out;
                 },
                 "too large"});
  }
  t.push_back({"in.gif", "65535x65535", huge([](Bytes& b) {
                 Put(b, 6, 65535, 2), Put(b, 8, 65535, 2);
                 const std::size_t at = GifImageAt(b);
                 Put(b, at + 5, 65535, 2), Put(b, at + 7, 65535, 2);
               }),
               "too large"});
  t.push_back({"in.bmp", "65535x65535", huge([](Bytes& b) { Put(b, 18, 65535, 4), Put(b, 22, 65535, 4); }),
               "too large"});
  t.push_back({"in.bmp", "from the top, 20000 high", huge([](Bytes& b) { Put(b, 22, static_cast<std::uint32_t>(-20000), 4); }),
               "too large"});
  t.push_back({"in.pcx", "65535x65535", huge([](Bytes& b) { Put(b, 4, 0, 4), Put(b, 8, 65535, 2), Put(b, 10, 65535, 2); }),
               "too large"});
  t.push_back({"in.tga", "65535x65535", huge([](Bytes& b) { Put(b, 12, 65535, 2), Put(b, 14, 65535, 2); }),
               "too large"});
  t.push_back({"in.jpg", "65500x65500", huge([](Bytes& b) {
                 const std::size_t sof = Find(b, {0xFF, 0xC0});
                 PutBig(b, sof + 5, 65500, 2), PutBig(b, sof + 7, 65500, 2);
               }),
               "too large"});
  // Damage the decoders must see.
  t.push_back({"in.png", "a byte of IDAT flipped", huge([](Bytes& b) { b[Find(b, {'I', 'D', 'A', 'T'}) + 8] ^= 0xFF; }),
               "damaged PNG"});
  t.push_back({"in.gif", "an LZW code size of 12", huge([](Bytes& b) { b[GifImageAt(b) + 10] = 12; }), "damaged GIF"});
  t.push_back({"in.bmp", "7 bits a pixel", huge([](Bytes& b) { Put(b, 28, 7, 2); }), "damaged BMP"});
  t.push_back({"in.bmp", "no pixel data", [](Bytes b) { return Cut(b, 14 + 40 + 1024); }, "truncated"});
  t.push_back({"in.pcx", "two planes of 8 bits", huge([](Bytes& b) { b[65] = 2; }), "damaged PCX"});
  t.push_back({"in.tga", "7 bits a pixel", huge([](Bytes& b) { b[16] = 7; }), "damaged TGA"});
  t.push_back({"in.jpg", "a precision of 3 bits", huge([](Bytes& b) { b[Find(b, {0xFF, 0xC0}) + 4] = 3; }),
               "damaged JPEG"});
  // Cut inside a text chunk: libpng warned about its CRC without end.
  t.push_back({"in.png", "cut inside tEXt", [](Bytes) {
                 Bytes b = kPngSignature;
                 const Bytes ihdr = Ihdr(8, 8), text = Chunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
                 b.insert(b.end(), ihdr.begin(), ihdr.end());
                 b.insert(b.end(), text.begin(), text.begin() + 12);
                 return b;
               },
               "truncated"});
  // A text chunk that claims 654 MB in a file of a hundred bytes.
  t.push_back({"in.png", "a tEXt of 654 MB", [](Bytes) {
                 Bytes b = BlankPng(8, 8, Chunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}));
                 PutBig(b, 33, 0x27000000, 4);
                 return b;
               },
               "truncated"});
  return t;
}

TEST(ConvertHostile, DamagedCutAndOversizedPicturesFailInOneLineAndWriteNothing) {
  std::map<std::string, Bytes> seeds;
  for (const std::string format : {"png", "gif", "bmp", "pcx", "tga", "jpg"}) seeds["in." + format] = Seed(format);
  for (const Hostile& h : Table()) {
    SCOPED_TRACE(h.name + ", " + h.what);
    const Outcome o = ConvertAny(h.name, h.make(seeds[h.name]));
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(h.says), std::string::npos) << o.err;
  }
}

TEST(ConvertHostile, EveryFlippedByteAndEveryCutConvertsOrFailsCleanly) {
  // Not every change can be seen (a flipped pixel of a BMP is a picture too), but every
  // outcome is a conversion or the one-line failure, within the limits.
  for (const std::string format : {"png", "gif", "bmp", "pcx", "tga", "jpg"}) {
    const Bytes seed = Seed(format);
    const std::size_t step = std::max<std::size_t>(1, seed.size() / 16);
    for (std::size_t at = 0; at < seed.size(); at += step) {
      SCOPED_TRACE(format + ": byte " + std::to_string(at) + " of " + std::to_string(seed.size()));
      Bytes flipped = seed;
      flipped[at] ^= static_cast<std::uint8_t>(0x5C + at);
      ConvertAny("in." + format, flipped);
      ConvertAny("in." + format, Cut(seed, at + step / 2));
    }
  }
}

TEST(ConvertHostile, PicturesAtTheLimitsAndOnesWithADamagedTextChunkConvert) {
  // A text chunk with a wrong CRC is skipped: the picture converts as without it.
  const Bytes text = Chunk("tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}, false);
  const Outcome clean = ConvertAny("in.png", BlankPng(16, 16));
  ASSERT_EQ(clean.exitCode, 0) << clean.err;
  ScratchDir dir;
  dir.Write("clean.png", BlankPng(16, 16));
  dir.Write("text.png", BlankPng(16, 16, text));
  for (const char* name : {"clean", "text"}) {
    const Outcome o = Convert(dir, {"picture", std::string(name) + ".png", std::string(name) + ".CEL"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, "");
  }
  EXPECT_EQ(dir.Read("text.CEL"), dir.Read("clean.CEL"));
  const Bytes cel = dir.Read("clean.CEL");
  ASSERT_EQ(cel.size(), Convert::kCelBytes);
  EXPECT_EQ(cel[Convert::kCelHeaderBytes], 1);  // the picture's own index

  // As wide and as tall as runica-convert takes.
  for (const auto& [w, h] : {std::pair{16384u, 64u}, std::pair{64u, 16384u}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const Outcome o = ConvertAny("in.png", BlankPng(w, h));
    EXPECT_EQ(o.exitCode, 0) << o.err;
  }
}

// A picture that takes its decoder seconds: 16384x4096 pixels of 16-bit RGBA, interlaced,
// every row Paeth-filtered, all zero, so that half a megabyte inflates to 512 MiB.
Bytes SlowPng() {
  constexpr std::uint32_t w = 16384, h = 4096;
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  Bytes packed;
  Bytes out(1 << 16);
  const auto feed = [&](Bytes& row, int flush) {
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(row.size());
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      packed.insert(packed.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0 || z.avail_in > 0);
  };
  const std::uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  for (const auto& [x0, y0, dx, dy] : passes) {
    Bytes row(1 + static_cast<std::size_t>((w - x0 + dx - 1) / dx) * 8, 0);
    row[0] = 4;
    for (std::uint32_t y = y0; y < h; y += dy) feed(row, Z_NO_FLUSH);
  }
  Bytes none;
  feed(none, Z_FINISH);
  deflateEnd(&z);
  Bytes header(13, 0);
  PutBig(header, 0, w, 4);
  PutBig(header, 4, h, 4);
  header[8] = 16, header[9] = 6, header[12] = 1;   // 16-bit RGBA, Adam7
  Bytes b = kPngSignature;
  for (const Bytes& c : {Chunk("IHDR", header), Chunk("IDAT", packed), Chunk("IEND", {})}) b.insert(b.end(), c.begin(), c.end());
  return b;
}

// The children of `pid`, from /proc.
std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadText(e.path() / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == pid) children.push_back(std::stoi(name));
  }
  return children;
}

// Gone, or a zombie that nobody has reaped yet.
bool Gone(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

TEST(ConvertHostile, KillingTheConverterEndsItsDecoderAtOnce) {
  ScratchDir dir;
  dir.Write("slow.png", SlowPng());
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(sigabbrev_np(signal));
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(120);
      execl(RUNICA_CONVERT_EXE, RUNICA_CONVERT_EXE, "picture", "slow.png", "OUT.CEL", static_cast<char*>(nullptr));
      _exit(122);
    }
    ASSERT_GT(pid, 0);
    std::vector<pid_t> decoder;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (decoder.empty() && std::chrono::steady_clock::now() < deadline) {
      decoder = ChildrenOf(pid);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(decoder.size(), 1u) << "no decoding child seen";
    ASSERT_EQ(kill(pid, signal), 0);   // the converter alone, not its process group
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    // The decode has seconds to go; the child must end well before it.
    bool gone = false;
    for (int i = 0; i < 500 && !(gone = Gone(decoder[0])); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(gone) << "the decoder outlived runica-convert";
    if (!gone) kill(decoder[0], SIGKILL);
    EXPECT_FALSE(dir.Has("OUT.CEL"));
  }
}

// The last line of defence: whatever ends the decoding child is one reason for its file.
TEST(ConvertHostile, WhateverEndsTheDecodingChildBecomesOneReason) {
  struct Case {
    std::string what;
    std::function<std::vector<std::uint8_t>()> work;
    std::string reason;  // empty: the work's bytes come back
  } const cases[] = {
      {"a result", [] { return Bytes{1, 2, 3}; }, ""},
      {"a refusal", []() -> Bytes { throw Convert::PictureError("damaged GIF: no colour table"); },
       "damaged GIF: no colour table"},
      {"a lack of memory", []() -> Bytes { throw std::bad_alloc(); }, "too large: decoding it takes more than 1 GiB"},
      {"a crash", []() -> Bytes { std::abort(); }, "damaged: the decoder failed on it (SIGABRT)"},
      {"no result", []() -> Bytes { _exit(0); }, "damaged: the decoder ended without a result"},
      {"too much", [] { return Bytes(100, 7); }, "damaged: the decoder ended without a result"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      const Bytes got = Convert::RunSandboxed("in.png", 64, c.work);
      EXPECT_EQ(c.reason, "");
      EXPECT_EQ(got, (Bytes{1, 2, 3}));
    } catch (const Convert::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("in.png: " + c.reason, 0), 0u) << e.what();
      EXPECT_NE(c.reason, "");
    }
  }
}

TEST(ConvertHostile, PicturesThatAreNoRegularFileAreRefusedAtOnce) {
  // A FIFO without a writer would block a plain read for ever, /dev/zero never end.
  ScratchDir dir;
  ASSERT_EQ(mkfifo((dir.path() / "pipe.png").c_str(), 0600), 0);
  for (const auto& [name, kind] : {std::pair{"pipe.png", "a FIFO"}, std::pair{"/dev/zero", "a character device"}}) {
    SCOPED_TRACE(name);
    const Outcome o = Convert(dir, {"picture", name, "OUT.CEL"});
    EXPECT_FALSE(o.hung);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, std::string("runica-convert: ") + name + ": " + kind + ", not a regular file\n");
    EXPECT_FALSE(dir.Has("OUT.CEL"));
  }
}

}  // namespace
