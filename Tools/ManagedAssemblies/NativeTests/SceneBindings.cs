using System;
using System.Collections.Generic;
using System.Reflection;
using KavexEngine;
using KavexEngine.SceneManagement;

namespace KavexNativeTests
{
    // The Scene, SceneManager and SceneUtility calls against scenes the
    // native test made: `made` a scene created at run time holding the root
    // `root` (which has the child `child`), `saved` a loaded scene with the
    // path "Assets/Saved.kavex", `loading` a scene still loading, `unknown` a
    // handle no scene has. The build settings list "Assets/Main.kavex" and
    // "Assets/Levels/Second.kavex", neither loaded.
    public static class SceneBindingCases
    {
        static Scene Of(int handle)
        {
            object boxed = new Scene();
            typeof(Scene).GetField("m_Handle", BindingFlags.Instance | BindingFlags.NonPublic).SetValue(boxed, handle);
            return (Scene)boxed;
        }

        static object CallPrivate(Type type, string name, params object[] arguments)
        {
            return type.GetMethod(name, BindingFlags.Static | BindingFlags.NonPublic).Invoke(null, arguments);
        }

        public static string Run(int made, int saved, int loading, int unknown, GameObject root, GameObject child)
        {
            CallOutcomeTable table = new CallOutcomeTable();
            Scene madeScene = Of(made), savedScene = Of(saved), loadingScene = Of(loading), none = Of(unknown);
            const string argument = "!System.ArgumentException|";

            table.Row("IsValid(0)", () => Of(0).IsValid(), "=False");
            table.Row("IsValid(unknown)", () => none.IsValid(), "=False");
            table.Row("IsValid(made)", () => madeScene.IsValid(), "=True");
            table.Row("path(unknown)", () => none.path, "=null");
            table.Row("name(unknown)", () => none.name, "=null");
            table.Row("path(saved)", () => savedScene.path, "=Assets/Saved.kavex");
            table.Row("path(made)", () => madeScene.path, "=");
            table.Row("guid(unknown)", () => CallPrivate(typeof(Scene), "GetGUIDInternal", unknown), "=00000000000000000000000000000000");
            table.Row("loadingState(unknown)", () => CallPrivate(typeof(Scene), "GetLoadingStateInternal", unknown), "=0");
            table.Row("loadingState(loading)", () => CallPrivate(typeof(Scene), "GetLoadingStateInternal", loading), "=1");
            table.Row("isLoaded(loading)", () => loadingScene.isLoaded, "=False");
            table.Row("isLoaded(made)", () => madeScene.isLoaded, "=True");
            table.Row("isDirty(made)", () => madeScene.isDirty, "=False");
            table.Row("buildIndex(unknown)", () => none.buildIndex, "=-1");
            table.Row("buildIndex(made)", () => madeScene.buildIndex, "=-1");
            table.Row("rootCount(unknown)", () => none.rootCount, "=0");
            table.Row("rootCount(made)", () => madeScene.rootCount, "=1");

            // Renaming: a run-time scene takes the name, a saved one refuses
            // with its path, an unknown handle changes nothing.
            table.Row("rename(made)", () => { madeScene.name = "Renamed"; return madeScene.name; }, "=Renamed");
            table.Row("rename(saved)", () => { savedScene.name = "X"; return null; },
                      "!System.InvalidOperationException|Setting a name on a saved scene is not allowed (the filename " +
                      "is used as name). Scene: 'Assets/Saved.kavex'");
            table.Row("rename(unknown)", () => { none.name = "X"; return none.name; }, "=null");

            // Root lists: a short backing array is replaced, a long one
            // keeps its length; an unknown handle stores nothing.
            List<GameObject> shortList = new List<GameObject>(0);
            table.Row("roots into a short list", () => {
                CallPrivate(typeof(Scene), "GetRootGameObjectsInternal", made, shortList);
                return shortList.Count + " " + (shortList[0] == root);
            }, "=1 True");
            List<GameObject> longList = new List<GameObject>(8);
            table.Row("roots into a long list", () => {
                CallPrivate(typeof(Scene), "GetRootGameObjectsInternal", made, longList);
                return longList.Count + " " + longList.Capacity;
            }, "=1 8");
            List<GameObject> full = new List<GameObject> { root, root };
            table.Row("roots of an unknown handle", () => {
                CallPrivate(typeof(Scene), "GetRootGameObjectsInternal", unknown, full);
                return full.Count;
            }, "=0");
            table.Row("GetRootGameObjects(made)", () => madeScene.GetRootGameObjects().Length, "=1");

            // SceneManager.
            table.Row("sceneCountInBuildSettings", () => SceneManager.sceneCountInBuildSettings, "=2");
            table.Row("GetSceneByPath", () => SceneManager.GetSceneByPath("Assets/Saved.kavex").handle == saved, "=True");
            table.Row("GetSceneByName(missing)", () => SceneManager.GetSceneByName("Missing").handle, "=0");
            table.Row("GetSceneByBuildIndex(not loaded)", () => SceneManager.GetSceneByBuildIndex(1).handle, "=0");
            table.Row("GetSceneByBuildIndex(count)", () => SceneManager.GetSceneByBuildIndex(2),
                      argument + "GetSceneByBuildIndex: Invalid build index: 2\nTo add a scene to the build settings " +
                          "use the menu File->Build Settings...");
            table.Row("GetSceneAt(-1)", () => SceneManager.GetSceneAt(-1),
                      "!System.IndexOutOfRangeException|Scene index \"-1\" is out of range.");
            table.Row("GetSceneAt(count)", () => SceneManager.GetSceneAt(SceneManager.sceneCount),
                      "!System.IndexOutOfRangeException|Scene index \"" + SceneManager.sceneCount + "\" is out of range.");
            table.Row("SetActiveScene(unknown)", () => SceneManager.SetActiveScene(none),
                      argument + "SceneManager.SetActiveScene failed; invalid scene");
            table.Row("SetActiveScene(loading)", () => SceneManager.SetActiveScene(loadingScene), "=False");
            table.Row("SetActiveScene(saved)", () => SceneManager.SetActiveScene(savedScene), "=True");
            table.Row("SetActiveScene(saved) again", () => SceneManager.SetActiveScene(savedScene), "=False");
            table.Row("GetActiveScene", () => SceneManager.GetActiveScene().handle == saved, "=True");

            table.Row("CreateScene(null)", () => SceneManager.CreateScene(null),
                      "!System.ArgumentNullException|The input scene name cannot be null");
            table.Row("CreateScene(\"\")", () => SceneManager.CreateScene(""),
                      argument + "The input scene name cannot be empty");
            table.Row("CreateScene(existing)", () => SceneManager.CreateScene("Renamed"),
                      argument + "Scene with name \"Renamed\" already exists");
            table.Row("CreateScene(new)", () => {
                Scene created = SceneManager.CreateScene("Fresh");
                return created.name + " " + created.isLoaded + " " + created.buildIndex + " " +
                       (SceneManager.GetSceneByName("Fresh") == created);
            }, "=Fresh True -1 True");

            table.Row("UnloadScene(unknown)", () => SceneManager.UnloadScene(none), argument + "Scene to unload is invalid");
            table.Row("UnloadSceneAsync(unknown)", () => SceneManager.UnloadSceneAsync(none),
                      argument + "Scene to unload is invalid");
            table.Row("UnloadScene(missing name)", () => SceneManager.UnloadScene("Missing"),
                      argument + "Scene to unload is invalid");
            table.Row("UnloadScene(missing path)", () => SceneManager.UnloadScene("Levels/Missing"),
                      argument + "Scene to unload is invalid");
            table.Row("UnloadScene(Fresh)", () => SceneManager.UnloadScene("Fresh") + " " +
                                                  SceneManager.GetSceneByName("Fresh").IsValid(),
                      "=True False");

            table.Row("MergeScenes(made, unknown)", () => { SceneManager.MergeScenes(madeScene, none); return null; },
                      argument + "DestinationScene is invalid");
            table.Row("MergeScenes(made, loading)", () => { SceneManager.MergeScenes(madeScene, loadingScene); return null; },
                      argument + "Destination scene is not loaded");
            table.Row("MergeScenes(unknown, made)", () => { SceneManager.MergeScenes(none, madeScene); return null; },
                      argument + "Source scene is invalid");
            table.Row("MergeScenes(loading, made)", () => { SceneManager.MergeScenes(loadingScene, madeScene); return null; },
                      argument + "Source scene is not loaded");
            table.Row("MergeScenes(made, made)", () => { SceneManager.MergeScenes(madeScene, madeScene); return madeScene.rootCount; },
                      "=1");

            table.Row("Move(root, unknown)", () => { SceneManager.MoveGameObjectToScene(root, none); return null; },
                      argument + "Destination scene is not valid");
            table.Row("Move(null, made)", () => { SceneManager.MoveGameObjectToScene(null, madeScene); return null; },
                      "!System.NullReferenceException|");
            table.Row("Move(child, saved)", () => { SceneManager.MoveGameObjectToScene(child, savedScene); return null; },
                      argument + "Gameobject is not a root in a scene");
            table.Row("Move(root, loading)", () => {
                SceneManager.MoveGameObjectToScene(root, loadingScene);
                return madeScene.rootCount + " " + loadingScene.rootCount;
            }, "=0 1");

            // SceneUtility.
            table.Row("GetScenePathByBuildIndex(-5)", () => SceneUtility.GetScenePathByBuildIndex(-5), "=");
            table.Row("GetScenePathByBuildIndex(1)", () => SceneUtility.GetScenePathByBuildIndex(1),
                      "=Assets/Levels/Second.kavex");
            table.Row("GetBuildIndexByScenePath(Second)", () => SceneUtility.GetBuildIndexByScenePath("Assets/Levels/Second.kavex"),
                      "=1");
            table.Row("GetBuildIndexByScenePath(missing)", () => SceneUtility.GetBuildIndexByScenePath("Assets/None.kavex"),
                      "=-1");
            return table.Failures();
        }

        // Every call of the three classes raises off the main thread.
        public static string RunOffTheMainThread()
        {
            CallOutcomeTable table = new CallOutcomeTable();
            int calls = table.AllRefusedOffTheMainThread(typeof(Scene)) +
                        table.AllRefusedOffTheMainThread(typeof(SceneManager)) +
                        table.AllRefusedOffTheMainThread(typeof(SceneUtility));
            if (calls != 28)
                table.Fail("expected 28 internal calls, found " + calls);
            return table.Failures();
        }
    }
}
