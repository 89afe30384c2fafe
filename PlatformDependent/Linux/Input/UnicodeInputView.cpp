#include "PlatformDependent/Linux/Input/UnicodeInputView.h"

#include <cstring>
#include <string>

#include "External/Unicode/UTF8.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// The candidate window sits this far below the composition cursor.
const int kCandidateWindowOffset = 15;
} // namespace

// UTF-16 units of UTF-8 text, characters beyond the basic plane as
// surrogate pairs; false (no units) for text that is not well-formed.
bool Utf8ToUtf16Units(const char* utf8, size_t length, dynamic_array<unsigned short, 2>& units)
{
    units.clear();
    if (length == 0)
        return true;
    dynamic_array<unsigned int, 4> codePoints(kMemTempAlloc);
    codePoints.resize_uninitialized(length);
    int count = 0;
    if (!ConvertUTF8toUTF32(reinterpret_cast<const unsigned char*>(utf8), static_cast<int>(length), codePoints.data(),
                            count))
        return false;
    for (int i = 0; i < count; ++i)
    {
        const unsigned int c = codePoints[i];
        if (c > 0x10FFFF)
            return units.clear(), false;
        if (c >= 0x10000)
        {
            units.push_back(static_cast<unsigned short>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<unsigned short>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        }
        else
            units.push_back(static_cast<unsigned short>(c));
    }
    return true;
}

UnicodeInputView::UnicodeInputView(GUIEventManager* queue, InputManager* input)
    : m_Queue(queue), m_Input(input), m_KeyEventNotHandledByInputManager(false), m_DidGenerateKeyEvent(false),
      m_PassEventDown(false), m_KeyEventHandledByInputManager(false), m_KeyCode(0)
{
}

GUIEventManager& UnicodeInputView::Queue() const
{
    return m_Queue != nullptr ? *m_Queue : GetGUIEventManager();
}

InputManager* UnicodeInputView::Input() const
{
    return m_Input != nullptr ? m_Input : GetInputManagerPtr();
}

void UnicodeInputView::BecomeFirstResponder()
{
    if (InputManager* input = Input())
        input->SetTextFieldInput(false);
}

bool UnicodeInputView::SendInputEvent(const InputEvent& event)
{
    Queue().QueueEvent(event);
    return true;
}

bool UnicodeInputView::HandleInputEventLikeWindows(InputEvent event)
{
    bool taken = false;
    if (event.character != 0 && event.keyCode != 0)
    {
        if (event.type == InputEvent::kKeyDown && (event.modifiers & InputEvent::kCommand) == 0)
        {
            InputEvent keyEvent = event;
            keyEvent.character = 0;
            taken |= SendInputEvent(keyEvent);
            event.keyCode = 0;
            taken |= SendInputEvent(event);
        }
        else
        {
            event.character = 0;
            taken |= SendInputEvent(event);
        }
    }
    else
        taken |= SendInputEvent(event);
    return taken;
}

void UnicodeInputView::KeyDown(const InputEvent& keyEvent)
{
    InputEvent e = keyEvent;
    m_KeyCode = e.keyCode;
    m_KeyEventHandledByInputManager = false;
    m_DidGenerateKeyEvent = false;
    m_PassEventDown = false;

    InputManager* input = Input();
    const bool composition = input != nullptr && input->GetEnableIMEComposition();
    // The input method owns a press made while it composes; any other press
    // reaches the engine whole (its text, if any, follows on its own).
    if (composition && HasMarkedText())
    {
        m_KeyEventNotHandledByInputManager = false;
        m_KeyEventHandledByInputManager = true;
    }
    else
        m_KeyEventNotHandledByInputManager = true;

    if (!m_KeyEventNotHandledByInputManager)
    {
        if (e.keyCode == kKeyBackspace && m_KeyEventHandledByInputManager)
            e.keyCode = 0;
        e.character = 0;
        if (m_DidGenerateKeyEvent || (m_KeyCode != kKeyBackspace && (e.modifiers & InputEvent::kFunctionKey) != 0))
            return;
    }
    if (e.keyCode == kKeyEscape || e.keyCode == kKeyBackspace)
        AbandonMarkedText();
    m_PassEventDown = !HandleInputEventLikeWindows(e);
}

bool UnicodeInputView::KeyUp(const InputEvent& keyEvent)
{
    InputEvent e = keyEvent;
    e.character = 0;
    return HandleInputEventLikeWindows(e);
}

void UnicodeInputView::InsertCommittedText(const char* utf8, int modifiers)
{
    if (utf8 == nullptr)
        return;
    dynamic_array<unsigned short, 2> units(kMemTempAlloc);
    if (!Utf8ToUtf16Units(utf8, strlen(utf8), units))
        return;
    bool taken = false;
    if ((modifiers & (InputEvent::kCommand | InputEvent::kControl)) == 0)
    {
        for (unsigned short unit : units)
        {
            if (unit == kKeyBackspace || unit == kKeyDelete || unit == 0)
                continue;
            InputEvent e;
            e.type = InputEvent::kKeyDown;
            e.modifiers = modifiers;
            e.character = unit == kKeyReturn ? 10 : unit;
            m_DidGenerateKeyEvent = true;
            taken |= SendInputEvent(e);
        }
    }
    m_PassEventDown = !taken;
    UnmarkText();
}

void UnicodeInputView::InsertText(const core::string& utf8)
{
    dynamic_array<unsigned short, 2> units(kMemTempAlloc);
    Utf8ToUtf16Units(utf8.c_str(), utf8.size(), units);

    InputEvent keyEvent;
    keyEvent.type = InputEvent::kKeyDown;
    keyEvent.keyCode = static_cast<uint16_t>(m_KeyCode);
    bool taken = SendInputEvent(keyEvent);
    for (unsigned short unit : units)
    {
        InputEvent e;
        e.type = InputEvent::kKeyDown;
        e.character = unit;
        m_DidGenerateKeyEvent = true;
        taken |= SendInputEvent(e);
    }
    m_PassEventDown = !taken;
    UnmarkText();
}

void UnicodeInputView::SetMarkedText(const core::string& utf8)
{
    m_KeyEventHandledByInputManager = true;
    if (InputManager* input = Input())
        input->SetCompositionString(utf8);
    m_MarkedText = utf8;
}

void UnicodeInputView::UnmarkText()
{
    if (InputManager* input = Input())
        input->SetCompositionString(core::string());
    m_MarkedText.clear();
}

bool UnicodeInputView::HasMarkedText() const
{
    InputManager* input = Input();
    return input != nullptr && !input->GetCompositionString().empty();
}

void UnicodeInputView::AbandonMarkedText()
{
    if (!HasMarkedText())
        return;
    const core::string marked = m_MarkedText.empty() ? Input()->GetCompositionString() : m_MarkedText;
    InsertText(marked);
    UnmarkText();
}

void UnicodeInputView::CompositionChanged(const ShellPlatform& platform)
{
    std::string composition;
    if (platform.GetCompositionText(composition) && !composition.empty())
        SetMarkedText(core::string(composition.c_str(), composition.size()));
    else
        UnmarkText();
}

void UnicodeInputView::GetFirstRectForCharacterRange(int& x, int& y) const
{
    InputManager* input = Input();
    const Vector2f cursor = input != nullptr ? input->GetTextFieldCursorPos() : Vector2f(0.0f, 0.0f);
    x = static_cast<int>(cursor.x);
    y = static_cast<int>(cursor.y) + kCandidateWindowOffset;
}

namespace
{
// Made by the ordered initialisation: its marked text is an engine string.
RuntimeStatic<UnicodeInputView> gUnicodeInputView(kMemInput);
} // namespace

UnicodeInputView& GetUnicodeInputView()
{
    if (gUnicodeInputView.GetPointer() == nullptr)
        gUnicodeInputView.Initialize();
    return *gUnicodeInputView;
}

void AppendTypedText(core::string& inputString, const char* utf8)
{
    if (utf8 == nullptr || utf8[0] == '\0')
        return;
    const size_t length = strlen(utf8);
    dynamic_array<unsigned int, 4> codePoints(kMemTempAlloc);
    codePoints.resize_uninitialized(length);
    int count = 0;
    if (!ConvertUTF8toUTF32(reinterpret_cast<const unsigned char*>(utf8), static_cast<int>(length), codePoints.data(),
                            count) ||
        count == 0)
        return;
    for (int i = 0; i < count; ++i)
        if (codePoints[i] <= 0xFFFF)
            codePoints[i] = NormalizeInputCharacter(static_cast<unsigned short>(codePoints[i]));
    core::string converted;
    if (ConvertUTF32toUTF8(codePoints.data(), count, converted) && !converted.empty())
        inputString += converted;
}
