using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace KavexEngine
{
    // One disk cache of downloaded bundles, named by a handle that is never
    // given out twice in a run. The members of a cache that is gone raise
    // InvalidOperationException "Cache is invalid." (valid and index excepted).
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Cache
    {
        int m_Handle;

        internal int handle
        {
            get { return m_Handle; }
        }

        public static bool operator==(Cache lhs, Cache rhs)
        {
            return lhs.m_Handle == rhs.m_Handle;
        }

        public static bool operator!=(Cache lhs, Cache rhs)
        {
            return lhs.m_Handle != rhs.m_Handle;
        }

        public override bool Equals(object other)
        {
            return other is Cache && ((Cache)other).m_Handle == m_Handle;
        }

        public override int GetHashCode()
        {
            return m_Handle;
        }

        public bool valid
        {
            get { return IsValidInternal(m_Handle); }
        }

        public bool ready
        {
            get { return IsReadyInternal(m_Handle); }
        }

        public bool readOnly
        {
            get { return IsReadonlyInternal(m_Handle); }
        }

        public string path
        {
            get { return GetPathInternal(m_Handle); }
        }

        public int index
        {
            get { return GetIndexInternal(m_Handle); }
        }

        public long spaceFree
        {
            get { return GetSpaceFreeInternal(m_Handle); }
        }

        public long maximumAvailableStorageSpace
        {
            get { return GetMaximumDiskSpaceAvailableInternal(m_Handle); }
            set { SetMaximumDiskSpaceAvailableInternal(m_Handle, value); }
        }

        public long spaceOccupied
        {
            get { return GetCachingDiskSpaceUsedInternal(m_Handle); }
        }

        // Seconds, at most 150 days.
        public int expirationDelay
        {
            get { return GetExpirationDelay(m_Handle); }
            set { SetExpirationDelay(m_Handle, value); }
        }

        public bool ClearCache()
        {
            return ClearCacheInternal(m_Handle);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool IsValidInternal(int handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool IsReadonlyInternal(int handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern string GetPathInternal(int handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetIndexInternal(int handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern long GetSpaceFreeInternal(int handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern long GetMaximumDiskSpaceAvailableInternal(int handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetMaximumDiskSpaceAvailableInternal(int handle, long value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern long GetCachingDiskSpaceUsedInternal(int handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int GetExpirationDelay(int handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void SetExpirationDelay(int handle, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool IsReadyInternal(int handle);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool ClearCacheInternal(int handle);
    }

    // An entry of the legacy cache index.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct CacheIndex
    {
        public string name;
        public int bytesUsed;
        public int expires;
    }

    // The caches the player searches for downloaded bundles, in order.
    public sealed partial class Caching
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool ClearCache();

        [Obsolete("This function is obsolete and will always return -1. Use IsVersionCached instead.")]
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetVersionFromCache(string url);

        public static bool ClearCachedVersion(string assetBundleName, Hash128 hash)
        {
            return INTERNAL_CALL_ClearCachedVersion(assetBundleName, ref hash);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_ClearCachedVersion(string assetBundleName, ref Hash128 hash);

        public static bool ClearOtherCachedVersions(string assetBundleName, Hash128 hash)
        {
            return INTERNAL_CALL_ClearOtherCachedVersions(assetBundleName, ref hash);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_ClearOtherCachedVersions(string assetBundleName, ref Hash128 hash);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool ClearAllCachedVersions(string assetBundleName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern Hash128[] GetCachedVersions(string assetBundleName);

        public static void GetCachedVersions(string assetBundleName, List<Hash128> outCachedVersions)
        {
            GetCachedVersionsInternal(assetBundleName, outCachedVersions);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetCachedVersionsInternal(string assetBundleName, List<Hash128> outCachedVersions);

        public static bool IsVersionCached(string url, Hash128 hash)
        {
            return INTERNAL_CALL_IsVersionCached(url, "", ref hash);
        }

        public static bool IsVersionCached(string url, string assetBundleName, Hash128 hash)
        {
            return INTERNAL_CALL_IsVersionCached(url, assetBundleName, ref hash);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_IsVersionCached(string url, string assetBundleName, ref Hash128 hash);

        public static bool MarkAsUsed(string url, Hash128 hash)
        {
            return INTERNAL_CALL_MarkAsUsed(url, "", ref hash);
        }

        public static bool MarkAsUsed(string url, string assetBundleName, Hash128 hash)
        {
            return INTERNAL_CALL_MarkAsUsed(url, assetBundleName, ref hash);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_MarkAsUsed(string url, string assetBundleName, ref Hash128 hash);

        [Obsolete("This property is only used for the legacy cache index.")]
        public static extern CacheIndex[] index
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern long spaceFree
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern long maximumAvailableDiskSpace
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern long spaceOccupied
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [Obsolete("Use spaceFree instead.")]
        public static extern int spaceAvailable
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [Obsolete("Use spaceOccupied instead.")]
        public static extern int spaceUsed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static extern int expirationDelay
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool compressionEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static extern bool ready
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Cache AddCache(string cachePath)
        {
            return AddCache(cachePath, false);
        }

        static Cache AddCache(string cachePath, bool isReadonly)
        {
            if (string.IsNullOrEmpty(cachePath))
                throw new ArgumentNullException("Cache path cannot be null or empty.");
            Cache result;
            INTERNAL_CALL_AddCache_Internal(cachePath, isReadonly, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddCache_Internal(string cachePath, bool isReadonly, out Cache value);

        public static Cache GetCacheAt(int cacheIndex)
        {
            Cache result;
            INTERNAL_CALL_GetCacheAt(cacheIndex, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetCacheAt(int cacheIndex, out Cache value);

        public static Cache GetCacheByPath(string cachePath)
        {
            Cache result;
            INTERNAL_CALL_GetCacheByPath(cachePath, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_GetCacheByPath(string cachePath, out Cache value);

        public static void GetAllCachePaths(List<string> cachePaths)
        {
            cachePaths.Clear();
            for (int i = 0; i < cacheCount; ++i)
                cachePaths.Add(GetCacheAt(i).path);
        }

        public static bool RemoveCache(Cache cache)
        {
            return INTERNAL_CALL_RemoveCache(ref cache);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool INTERNAL_CALL_RemoveCache(ref Cache cache);

        public static void MoveCacheBefore(Cache src, Cache dst)
        {
            INTERNAL_CALL_MoveCacheBefore(ref src, ref dst);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MoveCacheBefore(ref Cache src, ref Cache dst);

        public static void MoveCacheAfter(Cache src, Cache dst)
        {
            INTERNAL_CALL_MoveCacheAfter(ref src, ref dst);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MoveCacheAfter(ref Cache src, ref Cache dst);

        public static extern int cacheCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Cache defaultCache
        {
            get
            {
                Cache result;
                INTERNAL_get_defaultCache(out result);
                return result;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_defaultCache(out Cache value);

        public static Cache currentCacheForWriting
        {
            get
            {
                Cache result;
                INTERNAL_get_currentCacheForWriting(out result);
                return result;
            }
            set
            {
                INTERNAL_set_currentCacheForWriting(ref value);
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_get_currentCacheForWriting(out Cache value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_set_currentCacheForWriting(ref Cache value);
    }
}
