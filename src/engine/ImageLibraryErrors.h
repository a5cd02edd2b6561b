// The error plumbing that the image decoder and encoder share with libpng and libjpeg:
// both libraries report a failure by a jump back to the point of the call, with the
// message kept in a fixed buffer, so no C++ object is live across the jump. Include only
// after png.h and jpeglib.h.
#pragma once

#include <setjmp.h>

#include <cstddef>
#include <cstdio>

namespace engine::image_detail {

constexpr size_t kMessageSize = 200;

inline void CopyMessage(char* to, const char* from) {
    std::snprintf(to, kMessageSize, "%s", from ? from : "unknown error");
}

// libpng's error function: the error pointer is the message buffer (kMessageSize bytes).
[[noreturn]] inline void PngFail(png_structp png, png_const_charp message) {
    CopyMessage(static_cast<char*>(png_get_error_ptr(png)), message);
    png_longjmp(png, 1);
}

inline void PngWarn(png_structp, png_const_charp) {}

struct JpegError {
    jpeg_error_mgr base;  // first, so the library's pointer to it is one to the whole
    jmp_buf jump;
    char message[kMessageSize];
};

[[noreturn]] inline void JpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    CopyMessage(error->message, text);
    longjmp(error->jump, 1);
}

}  // namespace engine::image_detail
