using System;

// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngine
{
    public sealed partial class Event
    {
        static void Internal_MakeMasterEventCurrent(int displayIndex)
        {
        }
    }

    public partial class GUI
    {
        static void CallWindowDelegate(object func, int id, int instanceID, GUISkin skin, int forceRect, float width,
                                       float height, GUIStyle style)
        {
        }
    }

    public sealed partial class GUISkin : ScriptableObject
    {
    }

    public partial class GUITargetAttribute : Attribute
    {
        // The displays a GUI method draws on (a bit mask); -1 for all.
        static int GetGUITargetAttrValue(Type klass, string methodName)
        {
            return -1;
        }
    }

    public partial class GUIUtility
    {
        static void BeginGUI(int skinMode, int instanceID, int useGUILayout)
        {
        }

        static void EndGUI(int layoutType)
        {
        }

        static bool EndGUIFromException(Exception exception)
        {
            return false;
        }

        static bool EndContainerGUIFromException(Exception exception)
        {
            return false;
        }

        static bool ProcessEvent(int instanceID, IntPtr nativeEventPtr)
        {
            return false;
        }

        static void TakeCapture()
        {
        }

        static void RemoveCapture()
        {
        }
    }

    // The drag state of a slider.
    public partial class SliderState
    {
    }
}
