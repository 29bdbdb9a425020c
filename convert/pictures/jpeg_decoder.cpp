// SPDX-License-Identifier: MIT
// convert/pictures/jpeg_decoder.cpp — JPEG through libjpeg-turbo as 8-bit red, green, blue, with its
// limits set: the size checked after the header and before any pixel, the memory the
// library may take bounded, at most 500 scans of a progressive picture. Warnings about
// corrupt data fail the picture as damaged, the file ending early as truncated. Errors
// come by longjmp, so each step that may fail runs in a function of its own with nothing
// to destroy.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "convert/pictures/picture_decode.h"

namespace Convert {

namespace {

constexpr const char* kFormat = "JPEG";
constexpr int kMaxScans = 500;
constexpr long kMaxLibraryMemory = 640L << 20;

struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  bool ranOut;
  bool tooManyScans;
  char message[JMSG_LENGTH_MAX];
};

Failure* FailureOf(j_common_ptr info) { return reinterpret_cast<Failure*>(info->err); }

void OnError(j_common_ptr info) {
  Failure* failure = FailureOf(info);
  failure->manager.format_message(info, failure->message);
  std::longjmp(failure->jump, 1);
}

// Level -1 is a warning. Those about corrupt pixel data, which the library would paper
// over with grey, fail the picture; others (an odd JFIF version, say) do not.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  switch (info->err->msg_code) {
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_JPEG_EOF:
    case JWRN_BOGUS_PROGRESSION:
      OnError(info);
    default:
      break;
  }
}

void OnProgress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) {
    FailureOf(info)->tooManyScans = true;
    std::snprintf(FailureOf(info)->message, sizeof FailureOf(info)->message, "more than %d scans", kMaxScans);
    std::longjmp(FailureOf(info)->jump, 1);
  }
}

// The whole file is in memory: the source hands it over at once, and asking for more is
// the file ending early.
void InitSource(j_decompress_ptr) {}
boolean FillInput(j_decompress_ptr info) {
  FailureOf(reinterpret_cast<j_common_ptr>(info))->ranOut = true;
  std::snprintf(FailureOf(reinterpret_cast<j_common_ptr>(info))->message, JMSG_LENGTH_MAX, "the file ends early");
  std::longjmp(FailureOf(reinterpret_cast<j_common_ptr>(info))->jump, 1);
}
void SkipInput(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = info->src;
  if (static_cast<std::size_t>(count) > source->bytes_in_buffer) FillInput(info);
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}
void TermSource(j_decompress_ptr) {}

struct Header {
  JDIMENSION width, height;
  J_COLOR_SPACE space;
};

bool ReadHeader(jpeg_decompress_struct* info, Failure* failure, jpeg_source_mgr* source, Header* header) {
  if (setjmp(failure->jump)) return false;
  jpeg_create_decompress(info);
  info->src = source;
  info->mem->max_memory_to_use = kMaxLibraryMemory;
  jpeg_read_header(info, TRUE);
  header->width = info->image_width;
  header->height = info->image_height;
  header->space = info->jpeg_color_space;
  return true;
}

// Decodes into `pixels`: 3 bytes a pixel, or 4 (CMYK) when `cmyk`.
bool ReadRows(jpeg_decompress_struct* info, Failure* failure, jpeg_progress_mgr* progress, bool cmyk,
              std::uint8_t* pixels) {
  if (setjmp(failure->jump)) return false;
  progress->progress_monitor = OnProgress;
  info->progress = progress;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  info->dct_method = JDCT_ISLOW;
  jpeg_start_decompress(info);
  const std::size_t stride = static_cast<std::size_t>(info->output_width) * (cmyk ? 4 : 3);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = pixels + static_cast<std::size_t>(info->output_scanline) * stride;
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

class Decompressor {
 public:
  Decompressor() { std::memset(&info_, 0, sizeof info_); }
  ~Decompressor() { jpeg_destroy_decompress(&info_); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  jpeg_decompress_struct* info() { return &info_; }

 private:
  jpeg_decompress_struct info_;
};

[[noreturn]] void Fail(const Failure& failure) {
  if (failure.ranOut) Truncated(kFormat);
  // Beyond the memory allowed the library asks for a backing store, which it has not.
  if (failure.manager.msg_code == JERR_OUT_OF_MEMORY || failure.manager.msg_code == JERR_NO_BACKING_STORE) {
    throw std::bad_alloc();
  }
  Damaged(kFormat, failure.message);
}

}  // namespace

DecodedPicture DecodeJpeg(std::span<const std::uint8_t> bytes) {
  Failure failure{};
  Decompressor decompressor;
  jpeg_decompress_struct* info = decompressor.info();
  info->err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = OnError;
  failure.manager.emit_message = OnMessage;
  failure.manager.output_message = [](j_common_ptr) {};
  jpeg_source_mgr source{};
  source.next_input_byte = bytes.data();
  source.bytes_in_buffer = bytes.size();
  source.init_source = InitSource;
  source.fill_input_buffer = FillInput;
  source.skip_input_data = SkipInput;
  source.resync_to_restart = jpeg_resync_to_restart;
  source.term_source = TermSource;

  Header header{};
  if (!ReadHeader(info, &failure, &source, &header)) Fail(failure);
  CheckPictureSize(kFormat, header.width, header.height);
  const bool cmyk = header.space == JCS_CMYK || header.space == JCS_YCCK;
  DecodedPicture picture;
  std::vector<std::uint8_t> cmykPixels;
  if (cmyk) {
    CheckPictureSize(kFormat, header.width, header.height);
    cmykPixels.assign(static_cast<std::size_t>(header.width) * header.height * 4, 0);
  }
  StartPicture(picture, kFormat, header.width, header.height, false);
  jpeg_progress_mgr progress{};
  if (!ReadRows(info, &failure, &progress, cmyk, cmyk ? cmykPixels.data() : picture.pixels.data())) Fail(failure);
  if (cmyk) {
    // Adobe's CMYK JPEGs store the inks inverted: each value is already 255 - ink.
    for (std::size_t p = 0, count = picture.pixels.size() / 3; p < count; ++p) {
      const unsigned k = cmykPixels[4 * p + 3];
      for (std::size_t c = 0; c < 3; ++c) {
        picture.pixels[3 * p + c] = static_cast<std::uint8_t>((cmykPixels[4 * p + c] * k + 127) / 255);
      }
    }
  }
  return picture;
}

}  // namespace Convert
