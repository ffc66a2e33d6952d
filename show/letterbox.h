#pragma once
// Full screen without a mode change: when the display keeps the desktop's size,
// the show is still drawn at the size the viewer chose, into a framebuffer
// object of the window's context, and each finished frame is scaled onto the
// screen with its shape kept and black bars beside it (or above and below on
// a screen narrower than the frame). A 4K desktop then costs the scenes no
// more than the chosen size does, and the picture is the one that size gives.
//
// Framebuffer objects and the blit are beyond OpenGL 1.1: the platform finds
// their entry points with its own lookup (platform/framebuffer_calls.h) and
// hands them in where the context offers them. Where it does not, the caller
// draws at the screen's size.
//
//   if (letterbox_open(calls, 1024, 768)) {    // context current
//     letterbox_set_screen(3840, 2160);         // from the reshape callback
//     ...
//     letterbox_begin_frame(); render_frame(); letterbox_end_frame(); swap
//   }
#include <GL/gl.h>

#include <cstdint>

#ifndef APIENTRY
#define APIENTRY
#endif

// The framebuffer entry points the letterbox draws with. They are the same in
// ARB_framebuffer_object (and GL 3.0) and in the EXT pair framebuffer_object
// plus framebuffer_blit; only the names carry a suffix in the latter.
using GenFramebuffers = void(APIENTRY*)(GLsizei, GLuint*);
using DeleteFramebuffers = void(APIENTRY*)(GLsizei, const GLuint*);
using BindFramebuffer = void(APIENTRY*)(GLenum, GLuint);
using CheckFramebufferStatus = GLenum(APIENTRY*)(GLenum);
using FramebufferRenderbuffer = void(APIENTRY*)(GLenum, GLenum, GLenum, GLuint);
using GenRenderbuffers = void(APIENTRY*)(GLsizei, GLuint*);
using DeleteRenderbuffers = void(APIENTRY*)(GLsizei, const GLuint*);
using BindRenderbuffer = void(APIENTRY*)(GLenum, GLuint);
using RenderbufferStorage = void(APIENTRY*)(GLenum, GLenum, GLsizei, GLsizei);
using BlitFramebuffer = void(APIENTRY*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint,
                                        GLbitfield, GLenum);

struct FramebufferCalls {
  GenFramebuffers gen_framebuffers;
  DeleteFramebuffers delete_framebuffers;
  BindFramebuffer bind_framebuffer;
  CheckFramebufferStatus check_framebuffer_status;
  FramebufferRenderbuffer framebuffer_renderbuffer;
  GenRenderbuffers gen_renderbuffers;
  DeleteRenderbuffers delete_renderbuffers;
  BindRenderbuffer bind_renderbuffer;
  RenderbufferStorage renderbuffer_storage;
  BlitFramebuffer blit_framebuffer;
};

struct LetterboxRect {
  int32_t x, y;  // lower left corner on the screen, GL window coordinates
  int32_t width, height;
};

// The largest rectangle of the frame's shape that fits on the screen, centred.
// Frame and screen sizes below 1 count as 1.
LetterboxRect letterbox_rect(int32_t frame_width, int32_t frame_height, int32_t screen_width,
                             int32_t screen_height);


// Makes the framebuffer (colour and depth) of the frame's size in the current
// context with `calls` and sets the frame's viewport and projection. False,
// with nothing made, when the context refuses the framebuffer.
bool letterbox_open(const FramebufferCalls& calls, int32_t frame_width, int32_t frame_height);
bool letterbox_active();

// The window's size, from its reshape callback. The scenes' viewport and
// projection stay those of the frame.
void letterbox_set_screen(int32_t screen_width, int32_t screen_height);
LetterboxRect letterbox_screen_rect();

// Before the frame is drawn: every drawing call goes to the framebuffer.
void letterbox_begin_frame();
// After the frame is drawn, before the swap: the window gets black bars and the
// frame scaled into letterbox_screen_rect(). Leaves the clear colour and every
// other state the scenes rely on as it found them.
void letterbox_end_frame();

// Deletes the framebuffer; drawing goes to the window again.
void letterbox_close();

// The rule every display follows when its drawable gets a size (from its
// reshape or resize message). A full screen that kept another size than the
// chosen one (the display mode did not change) draws the frame at the chosen
// size and scales it onto the screen, where the context can. Everything else
// (a window, a mode that took, a context without framebuffer objects: `calls`
// null) draws at the drawable's size: `reshape` gets it, and the letterbox is
// closed.
void letterbox_fit(const FramebufferCalls* calls, bool fullscreen, int32_t chosen_width,
                   int32_t chosen_height, int32_t width, int32_t height,
                   void (*reshape)(int32_t width, int32_t height));

// One frame as every display shows it: `draw` into the letterbox where it is
// open (then scaled onto the screen), else straight into the back buffer. The
// platform swaps afterwards.
void letterbox_draw_frame(void (*draw)());
