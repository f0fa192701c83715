/*
 * Declares one function pointer per OpenGL entry point, all generated from a single table, so the
 * renderer calls gl::Clear and the like through pointers filled at run time. Load has to succeed,
 * with a context to load from, before any of them is called. The GL header supplies the pointer
 * types, and declares the functions themselves only if GL_GLEXT_PROTOTYPES is defined. Leaving the
 * gl prefix off the names and keeping them in a namespace avoids clashes with the library's own
 * global functions. On some platforms the addresses belong to the context they were loaded from,
 * so a new context may need a new Load.
 */
#pragma once
// The OpenGL 3.3 core entry points the renderer uses, loaded at run time from whichever context we got
// (SDL window or EGL offscreen), so nothing links against a particular libGL. Internal to engine/render.
#include <GL/glcorearb.h>

namespace engine::gl {

// Each row holds the pointer type, the name used inside engine::gl, and the symbol in the GL
// library. The list produces nothing by itself: a caller passes a macro of three arguments as X,
// which is expanded once per row, so different uses of the list stay in step. To add an entry
// point, add one row whose type belongs to the same function as its symbol, since a mismatched
// pair could be called with the wrong signature. Every row but the last must end in a backslash
// with nothing after it, and a // comment inside the list would swallow the rows that follow.
#define ENGINE_GL_FUNCTIONS(X)                                                   \
    X(PFNGLGETERRORPROC, GetError, glGetError)                                   \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                                \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)                                   \
    X(PFNGLSCISSORPROC, Scissor, glScissor)                                      \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                             \
    X(PFNGLCLEARPROC, Clear, glClear)                                            \
    X(PFNGLCLEARSTENCILPROC, ClearStencil, glClearStencil)                       \
    X(PFNGLENABLEPROC, Enable, glEnable)                                         \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                      \
    X(PFNGLBLENDFUNCPROC, BlendFunc, glBlendFunc)                                \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)        \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                                \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                                \
    X(PFNGLCOLORMASKPROC, ColorMask, glColorMask)                                \
    X(PFNGLSTENCILFUNCPROC, StencilFunc, glStencilFunc)                          \
    X(PFNGLSTENCILOPPROC, StencilOp, glStencilOp)                                \
    X(PFNGLSTENCILMASKPROC, StencilMask, glStencilMask)                          \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                          \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                             \
    X(PFNGLFINISHPROC, Finish, glFinish)                                         \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                          \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                 \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                          \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                             \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                    \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                    \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, glGenerateMipmap)                 \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                             \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                    \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                             \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                             \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)              \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)     \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)              \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray)    \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, glDisableVertexAttribArray) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)  \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f, glVertexAttrib4f)                 \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                       \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                             \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                       \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                       \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                       \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                    \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                          \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)           \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                    \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                    \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                       \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation)     \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                          \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                       \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)        \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)     \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                \
    X(PFNGLUNIFORM3FPROC, Uniform3f, glUniform3f)                                \
    X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f)                                \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv, glUniformMatrix3fv)           \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)           \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)              \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)     \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)              \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, glFramebufferRenderbuffer) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus)    \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, glGenRenderbuffers)           \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, glDeleteRenderbuffers)  \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, glBindRenderbuffer)           \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, glRenderbufferStorage)

// Turns a row into a declaration, for example "extern PFNGLCLEARPROC Clear;". The symbol goes
// unused here but must be accepted, because each row passes three arguments. The semicolon belongs
// to this macro, as the list puts nothing between rows. The macro is undefined straight after use
// so that it does not reach files that include this one, while the list itself stays available to
// them.
#define ENGINE_GL_DECLARE(type, name, symbol) extern type name;
// Because these are extern, including this header creates no storage; each pointer needs exactly
// one definition in a single source file. Expanding the list inside the namespace is what places
// the names in engine::gl, and a call such as gl::Clear(mask) then reads like an ordinary function
// call.
ENGINE_GL_FUNCTIONS(ENGINE_GL_DECLARE)
#undef ENGINE_GL_DECLARE

using ProcLoader = void* (*)(const char* name);
// Fills every entry point; false (naming the first missing one in `missing`) when the context lacks one.
bool Load(ProcLoader loader, const char** missing);

}  // namespace engine::gl
