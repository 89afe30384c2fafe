using System;

// The classes and call-backs of the module's script class table that the
// engine looks up by name; partial, so the bound classes take them along.

namespace KavexEngine
{
    public sealed partial class AudioClip : Object
    {
        // Asks the script to fill `data` with the clip's next samples.
        void InvokePCMReaderCallback_Internal(float[] data)
        {
        }

        void InvokePCMSetPositionCallback_Internal(int position)
        {
        }
    }

    public sealed partial class AudioSettings
    {
        static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
        {
        }
    }
}

namespace KavexEngine.Audio
{
    public partial struct AudioClipPlayable
    {
    }

    public partial struct AudioMixerPlayable
    {
    }

    public partial struct AudioPlayableOutput
    {
    }
}
