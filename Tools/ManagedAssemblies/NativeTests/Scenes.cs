using System;
using KavexEngine.SceneManagement;

namespace KavexNativeTests
{
    // Listens to the scene events and records them as "loaded 3 1",
    // "unloaded 3", "active 0>3", joined by "; ".
    public static class SceneRecorder
    {
        static string events = "";
        static bool listening;
        static bool throwOnUnload;

        public static void ThrowOnUnload(bool throws)
        {
            throwOnUnload = throws;
        }

        public static void Listen()
        {
            if (listening)
                return;
            listening = true;
            SceneManager.sceneLoaded += (scene, mode) => Record("loaded " + scene.handle + " " + (int)mode);
            SceneManager.sceneUnloaded += scene =>
            {
                Record("unloaded " + scene.handle);
                if (throwOnUnload)
                    throw new ArgumentException("handler failed");
            };
            SceneManager.activeSceneChanged += (previous, next) => Record("active " + previous.handle + ">" + next.handle);
        }

        static void Record(string entry)
        {
            events = events.Length == 0 ? entry : events + "; " + entry;
        }

        public static string Take()
        {
            string taken = events;
            events = "";
            return taken;
        }
    }
}
