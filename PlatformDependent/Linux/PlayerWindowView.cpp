#include "PlatformDependent/Linux/PlayerWindowView.h"

#include "PlatformDependent/Linux/GLContextLinux.h"

PlayerWindowView::PlayerWindowView(ShellPlatform& platform, ShellWindowId window)
    : m_Platform(platform), m_Window(window)
{
}

PlayerWindowView::~PlayerWindowView()
{
    if (GraphicsContextGL* context = GetGraphicsContextGL(m_OpenGLContext))
        if (context->window == m_Platform.GetNativeWindow(m_Window))
            DetachGLContextFromWindow(*context);
}

bool PlayerWindowView::SetContext(GraphicsContextHandle context)
{
    // The switch hands over the new context before it destroys the old
    // one, so the previous record is still alive here.
    if (GraphicsContextGL* previous = GetGraphicsContextGL(m_OpenGLContext))
        if (previous != GetGraphicsContextGL(context) && previous->context != nullptr &&
            previous->window == m_Platform.GetNativeWindow(m_Window))
            DetachGLContextFromWindow(*previous);
    m_OpenGLContext = context;
    GraphicsContextGL* record = GetGraphicsContextGL(context);
    if (record == nullptr)
        return true;
    return AttachGLContextToWindow(*record, m_Platform.GetNativeWindow(m_Window));
}
