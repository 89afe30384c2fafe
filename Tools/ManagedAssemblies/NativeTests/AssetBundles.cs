using System;
using KavexEngine;

namespace KavexNativeTests
{
    // AssetBundle's and AssetBundleManifest's calls as scripts make them.
    public static class AssetBundleCases
    {
        const string StreamedScene = "InvalidOperationException: This method cannot be used on a streamed scene AssetBundle.";

        static string Loaded(AssetBundle bundle)
        {
            return bundle == null ? "null" : "loaded";
        }

        // Loads of a bundle archive at `path` (whose bytes are `bytes`) in
        // every form, each unloaded again.
        public static string Loads(string path, byte[] bytes)
        {
            BindingTable t = new BindingTable();
            t.Expect("LoadFromMemory(null)", "null", () => AssetBundle.LoadFromMemory(null, 0));
            t.Expect("LoadFromMemoryAsync(null)", "null", () => AssetBundle.LoadFromMemoryAsync(null, 0));
            t.Expect("LoadFromFile of nothing", "null", () => AssetBundle.LoadFromFile(path + ".missing"));

            AssetBundle bundle = AssetBundle.LoadFromFile(path);
            t.Expect("LoadFromFile", "loaded", () => Loaded(bundle));
            t.Expect("listed", "1", () => { int n = 0; foreach (AssetBundle b in AssetBundle.GetAllLoadedAssetBundles()) ++n; return n; });
            t.Expect("isStreamedSceneAssetBundle", "false", () => bundle.isStreamedSceneAssetBundle);
            t.Expect("GetAllAssetNames", "[]", () => bundle.GetAllAssetNames());
            t.Expect("GetAllScenePaths", "[]", () => bundle.GetAllScenePaths());
            t.Expect("mainAsset", "null", () => bundle.mainAsset);
            t.Expect("Unload", "done", () => bundle.Unload(true));
            t.Expect("GetAllAssetNames of an unloaded bundle", "NullReferenceException: ", () => bundle.GetAllAssetNames());
#pragma warning disable 618
            t.Expect("Load of an unloaded bundle", "null", () => bundle.Load("a", typeof(KavexEngine.Object)));
            t.Expect("LoadAsync of an unloaded bundle", "null", () => bundle.LoadAsync("a", typeof(KavexEngine.Object)));
            t.Expect("LoadAll of an unloaded bundle", "null", () => bundle.LoadAll(typeof(KavexEngine.Object)));
#pragma warning restore 618

            AssetBundleCreateRequest request = AssetBundle.LoadFromFileAsync(path);
            t.Expect("LoadFromFileAsync then assetBundle", "loaded true", () => Loaded(request.assetBundle) + " " + BindingTable.Describe(request.isDone));
            t.Expect("UnloadAllAssetBundles", "0", () => { AssetBundle.UnloadAllAssetBundles(true); int n = 0; foreach (AssetBundle b in AssetBundle.GetAllLoadedAssetBundles()) ++n; return n; });

            AssetBundleCreateRequest fromMemory = AssetBundle.LoadFromMemoryAsync(bytes);
            t.Expect("LoadFromMemoryAsync then assetBundle", "loaded", () => { AssetBundle b = fromMemory.assetBundle; string s = Loaded(b); if (b != null) b.Unload(true); return s; });
            t.Expect("LoadFromMemory", "loaded", () => { AssetBundle b = AssetBundle.LoadFromMemory(bytes); string s = Loaded(b); if (b != null) b.Unload(true); return s; });
            t.Expect("assetBundle of a request without operation", "NullReferenceException: GetRef", () => new AssetBundleCreateRequest().assetBundle);
            t.Expect("asset of a request without operation", "NullReferenceException: GetRef", () => new AssetBundleRequest().asset);
            return t.Mismatches;
        }

        // A bundle of assets and a streamed-scene bundle made by the engine.
        public static string Lookups(AssetBundle assets, AssetBundle scenes)
        {
            BindingTable t = new BindingTable();
            t.Expect("Contains ignores the case", "true", () => assets.Contains("Assets/Textures/WOOD.png"));
            t.Expect("Contains by short name", "true", () => assets.Contains("Wood"));
            t.Expect("Contains of nothing", "false", () => assets.Contains("stone"));
            t.Expect("GetAllAssetNames", "[assets/textures/wood.png]", () => assets.GetAllAssetNames());
            t.Expect("LoadAsset of nothing", "null", () => assets.LoadAsset("stone"));
            t.Expect("LoadAllAssets of nothing loadable", "[]", () => assets.LoadAllAssets(typeof(TextAsset)));
            t.Expect("isStreamedSceneAssetBundle", "true", () => scenes.isStreamedSceneAssetBundle);
            t.Expect("LoadAsset on scenes", StreamedScene, () => scenes.LoadAsset("a"));
            t.Expect("LoadAssetAsync on scenes", StreamedScene, () => scenes.LoadAssetAsync("a"));
            t.Expect("LoadAssetWithSubAssets on scenes", StreamedScene, () => scenes.LoadAssetWithSubAssets("a", typeof(KavexEngine.Object)));
            t.Expect("LoadAllAssetsAsync on scenes", StreamedScene, () => scenes.LoadAllAssetsAsync(typeof(KavexEngine.Object)));
            t.Expect("GetAllScenePaths on scenes", "[assets/one.kavex]", () => scenes.GetAllScenePaths());
            t.Expect("GetAllAssetNames on scenes", "[]", () => scenes.GetAllAssetNames());
            return t.Mismatches;
        }

        public static string Manifest(AssetBundleManifest manifest)
        {
            BindingTable t = new BindingTable();
            t.Expect("GetAllAssetBundles", "[a, b, c]", () => manifest.GetAllAssetBundles());
            t.Expect("GetAllAssetBundlesWithVariant", "[b]", () => manifest.GetAllAssetBundlesWithVariant());
            t.Expect("GetAssetBundleHash", "01000000000000000000000002000000", () => manifest.GetAssetBundleHash("A").ToString());
            t.Expect("GetDirectDependencies", "[b]", () => manifest.GetDirectDependencies("a"));
            t.Expect("GetAllDependencies", "[b, c]", () => manifest.GetAllDependencies("a"));
            return t.Mismatches;
        }
    }
}
