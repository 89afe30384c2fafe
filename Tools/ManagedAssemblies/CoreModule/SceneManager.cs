using System;

namespace KavexEngine.SceneManagement
{
    // A scene as scripts see it: the handle of the engine's scene record.
    public partial struct Scene
    {
        // Written by the engine, which passes scenes by value.
#pragma warning disable 649
        int m_Handle;
#pragma warning restore 649

        public int handle
        {
            get { return m_Handle; }
        }
    }

    public enum LoadSceneMode
    {
        Single = 0,
        Additive = 1
    }

    // The engine reports scene changes through the Internal_ methods; scripts
    // listen to the events.
    public static partial class SceneManager
    {
        public static event Action<Scene, LoadSceneMode> sceneLoaded;
        public static event Action<Scene> sceneUnloaded;
        public static event Action<Scene, Scene> activeSceneChanged;

        static void Internal_SceneLoaded(Scene scene, LoadSceneMode mode)
        {
            if (sceneLoaded != null)
                sceneLoaded(scene, mode);
        }

        static void Internal_SceneUnloaded(Scene scene)
        {
            if (sceneUnloaded != null)
                sceneUnloaded(scene);
        }

        static void Internal_ActiveSceneChanged(Scene previousActiveScene, Scene newActiveScene)
        {
            if (activeSceneChanged != null)
                activeSceneChanged(previousActiveScene, newActiveScene);
        }
    }
}
