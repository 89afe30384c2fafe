using System;
using KavexEngine;
using Object = KavexEngine.Object;

namespace KavexNativeTests
{
    // The Resources and RuntimeUndo calls over the native test's resources:
    // "folder/note" (`note`), "shared" (`sharedText`, then `material`),
    // "folder/prefab" (`prefab`, a game object with a transform), "folder"
    // and "folder2/other" (text assets).
    public static class ResourcesBindingCases
    {
        public static string Run(TextAsset note, TextAsset sharedText, Material material, GameObject prefab)
        {
            CallOutcomeTable table = new CallOutcomeTable();
            const string nullType = "!System.NullReferenceException|(null)";
            table.Row("Load(backslashes, capitals)", () => Resources.Load("FOLDER\\Note", typeof(TextAsset)) == note, "=True");
            table.Row("Load(shared, Material)", () => Resources.Load("shared", typeof(Material)) == material, "=True");
            table.Row("Load(shared, TextAsset)", () => Resources.Load("shared", typeof(TextAsset)) == sharedText, "=True");
            table.Row("Load(shared, Object)", () => Resources.Load("shared", typeof(Object)) == sharedText, "=True");
            table.Row("Load(prefab, Transform)", () => Resources.Load("folder/prefab", typeof(Transform)) is Transform, "=True");
            table.Row("Load(prefab, GameObject)", () => Resources.Load("folder/prefab", typeof(GameObject)) == prefab, "=True");
            table.Row("Load(prefab, Material)", () => Resources.Load("folder/prefab", typeof(Material)), "=null");
            table.Row("Load(folder is no prefix)", () => Resources.Load("fold", typeof(Object)), "=null");
            table.Row("Load(null path)", () => Resources.Load(null, typeof(Object)), "=null");
            table.Row("Load(null type)", () => Resources.Load("shared", null), nullType);

            table.Row("LoadAll(\"\", TextAsset)", () => Resources.LoadAll("", typeof(TextAsset)).Length, "=4");
            table.Row("LoadAll(FOLDER, TextAsset)", () => Resources.LoadAll("FOLDER", typeof(TextAsset)).Length, "=2");
            table.Row("LoadAll(folder/, Object)", () => Resources.LoadAll("folder/", typeof(Object)).Length, "=2");
            table.Row("LoadAll(folder, Transform)", () => Resources.LoadAll("folder", typeof(Transform))[0] is Transform, "=True");
            table.Row("LoadAll element class", () => Resources.LoadAll("", typeof(Material)).GetType().GetElementType() == typeof(Object),
                      "=True");
            table.Row("LoadAll(null path)", () => Resources.LoadAll(null, typeof(Object)),
                      "!System.ArgumentException|Input path is null.");
            table.Row("LoadAll(null type)", () => Resources.LoadAll("folder", null), nullType);

            table.Row("GetBuiltinResource(null type)", () => Resources.GetBuiltinResource(null, "x"), nullType);
            table.Row("FindObjectsOfTypeAll(Material)",
                      () => Array.IndexOf(Resources.FindObjectsOfTypeAll(typeof(Material)), material) >= 0, "=True");
            table.Row("UnloadAsset(null)", () => { Resources.UnloadAsset(null); return null; }, "=null");

            table.Row("RuntimeUndo", () => {
                RuntimeUndo.SetTransformParent(null, null, "move");
                RuntimeUndo.RecordObject(note, "edit");
                RuntimeUndo.RecordObjects(new Object[] { note, material }, "edit");
                return Resources.Load("folder/note", typeof(TextAsset)) == note;
            }, "=True");
            return table.Failures();
        }

        public static string RunOffTheMainThread()
        {
            CallOutcomeTable table = new CallOutcomeTable();
            int calls = table.AllRefusedOffTheMainThread(typeof(Resources)) +
                        table.AllRefusedOffTheMainThread(typeof(RuntimeUndo));
            if (calls != 10)
                table.Fail("expected 10 internal calls, found " + calls);
            return table.Failures();
        }
    }
}
