using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // A loaded bundle of assets, from a file or from bytes.
    public partial class AssetBundle : Object
    {
        private AssetBundle()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void UnloadAllAssetBundles(bool unloadAllObjects);

        public static IEnumerable<AssetBundle> GetAllLoadedAssetBundles()
        {
            return GetAllLoadedAssetBundles_Internal();
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern AssetBundle[] GetAllLoadedAssetBundles_Internal();

        public static AssetBundleCreateRequest LoadFromFileAsync(string path)
        {
            return LoadFromFileAsync(path, 0, 0);
        }

        public static AssetBundleCreateRequest LoadFromFileAsync(string path, uint crc)
        {
            return LoadFromFileAsync(path, crc, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest LoadFromFileAsync(string path, uint crc, ulong offset);

        public static AssetBundle LoadFromFile(string path)
        {
            return LoadFromFile(path, 0, 0);
        }

        public static AssetBundle LoadFromFile(string path, uint crc)
        {
            return LoadFromFile(path, crc, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle LoadFromFile(string path, uint crc, ulong offset);

        public static AssetBundleCreateRequest LoadFromMemoryAsync(byte[] binary)
        {
            return LoadFromMemoryAsync(binary, 0);
        }

        // The bytes are read during the call; the array may change after it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest LoadFromMemoryAsync(byte[] binary, uint crc);

        public static AssetBundle LoadFromMemory(byte[] binary)
        {
            return LoadFromMemory(binary, 0);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle LoadFromMemory(byte[] binary, uint crc);

        public extern Object mainAsset
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern bool isStreamedSceneAssetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Whatever the letter case of the name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);

        // Withdrawn: always null.
        [Obsolete("Method Load has been deprecated. Use LoadAsset instead.")]
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object Load(string name, Type type);

        [Obsolete("Method LoadAsync has been deprecated. Use LoadAssetAsync instead.")]
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        [Obsolete("Method LoadAll has been deprecated. Use LoadAllAssets instead.")]
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        public Object LoadAsset(string name)
        {
            return LoadAsset(name, typeof(Object));
        }

        public T LoadAsset<T>(string name) where T : Object
        {
            return (T)LoadAsset(name, typeof(T));
        }

        public Object LoadAsset(string name, Type type)
        {
            CheckNameAndType(name, type);
            return LoadAsset_Internal(name, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Object LoadAsset_Internal(string name, Type type);

        public AssetBundleRequest LoadAssetAsync(string name)
        {
            return LoadAssetAsync(name, typeof(Object));
        }

        public AssetBundleRequest LoadAssetAsync(string name, Type type)
        {
            CheckNameAndType(name, type);
            return LoadAssetAsync_Internal(name, type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AssetBundleRequest LoadAssetAsync_Internal(string name, Type type);

        public Object[] LoadAssetWithSubAssets(string name, Type type)
        {
            CheckNameAndType(name, type);
            return LoadAssetWithSubAssets_Internal(name, type);
        }

        public Object[] LoadAllAssets(Type type)
        {
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
            return LoadAssetWithSubAssets_Internal("", type);
        }

        public Object[] LoadAllAssets()
        {
            return LoadAllAssets(typeof(Object));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Object[] LoadAssetWithSubAssets_Internal(string name, Type type);

        public AssetBundleRequest LoadAssetWithSubAssetsAsync(string name, Type type)
        {
            CheckNameAndType(name, type);
            return LoadAssetWithSubAssetsAsync_Internal(name, type);
        }

        public AssetBundleRequest LoadAllAssetsAsync(Type type)
        {
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
            return LoadAssetWithSubAssetsAsync_Internal("", type);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern AssetBundleRequest LoadAssetWithSubAssetsAsync_Internal(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllAssetNames();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllScenePaths();

        static void CheckNameAndType(string name, Type type)
        {
            if (name == null)
                throw new NullReferenceException("The input asset name cannot be null.");
            if (name.Length == 0)
                throw new ArgumentException("The input asset name cannot be empty.");
            if (type == null)
                throw new NullReferenceException("The input type cannot be null.");
        }
    }

    // The load of a bundle; its assetBundle waits for the load to finish.
    [StructLayout(LayoutKind.Sequential)]
    public partial class AssetBundleCreateRequest : AsyncOperation
    {
        public extern AssetBundle assetBundle
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Accepts a bundle that fails the compatibility test; only before
        // the load reads the bundle.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void DisableCompatibilityChecks();
    }

    // The load of assets from a bundle.
    [StructLayout(LayoutKind.Sequential)]
    public partial class AssetBundleRequest : AsyncOperation
    {
        public extern Object asset
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Object[] allAssets
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }

    // The list of a set of bundles: names, version hashes, dependencies.
    public partial class AssetBundleManifest : Object
    {
        private AssetBundleManifest()
        {
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllAssetBundles();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllAssetBundlesWithVariant();

        public Hash128 GetAssetBundleHash(string assetBundleName)
        {
            Hash128 result;
            INTERNAL_CALL_GetAssetBundleHash(this, assetBundleName, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetAssetBundleHash(AssetBundleManifest self, string assetBundleName, out Hash128 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetDirectDependencies(string assetBundleName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string[] GetAllDependencies(string assetBundleName);
    }
}
