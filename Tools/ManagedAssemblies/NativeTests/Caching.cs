using System;
using System.Collections.Generic;
using KavexEngine;

namespace KavexNativeTests
{
    // Cache's and Caching's calls over the caching manager reset into a
    // home of the test's own: `root` is the platform cache root, the
    // default cache holds version 1 of bundle "b".
    public static class CachingCases
    {
        const string Invalid = "InvalidOperationException: Cache is invalid.";
        const string EmptyName = "ArgumentException: Input AssetBundle name cannot be null or empty.";

        static Cache AddReadOnly(string path)
        {
            return (Cache)BindingTable.CallHidden(typeof(Caching), "AddCache", null, path, true);
        }

        public static string Run(string root)
        {
            BindingTable t = new BindingTable();
            Cache main = Caching.defaultCache;
            Hash128 one = new Hash128(1, 0, 0, 0);
            Hash128 two = new Hash128(2, 0, 0, 0);

            // The list of caches.
            t.Expect("default cache", "true 0 1", () => BindingTable.Describe(main.valid) + " " + main.index + " " + Caching.cacheCount);
            t.Expect("current is the default", "true", () => Caching.currentCacheForWriting == main);
            Cache extra = Caching.AddCache(root + "/Extra");
            t.Expect("AddCache", "true 1 2 Extra", () => BindingTable.Describe(extra.valid) + " " + extra.index + " " + Caching.cacheCount + " " + System.IO.Path.GetFileName(extra.path));
            t.Expect("GetCacheAt", "true", () => Caching.GetCacheAt(1) == extra);
            t.Expect("GetCacheAt(-1)", "IndexOutOfRangeException: Invalid input cache index -1", () => Caching.GetCacheAt(-1));
            t.Expect("GetCacheAt(cacheCount)", "IndexOutOfRangeException: Invalid input cache index 2", () => Caching.GetCacheAt(2));
            t.Expect("GetCacheByPath ignores case and slashes", "true", () => Caching.GetCacheByPath((root + "/EXTRA").Replace('/', '\\')) == extra);
            t.Expect("GetCacheByPath of nothing", "false", () => { Cache c = Caching.GetCacheByPath(root + "/Nothing"); return BindingTable.Describe(c.valid); });
            t.Expect("GetCacheByPath(\"\")", "ArgumentException: Invalid empty input cache path.", () => Caching.GetCacheByPath(""));
            t.Expect("MoveCacheBefore", "true", () => { Caching.MoveCacheBefore(extra, main); return extra.index == 0 && main.index == 1; });
            t.Expect("MoveCacheAfter", "true", () => { Caching.MoveCacheAfter(extra, main); return extra.index == 1 && main.index == 0; });
            t.Expect("MoveCacheBefore itself", "1", () => { Caching.MoveCacheBefore(extra, extra); return extra.index; });

            // One cache's values.
            t.Expect("readOnly", "false", () => extra.readOnly);
            t.Expect("ready", "true", () => extra.ready);
            t.Expect("maximumAvailableStorageSpace", "100 100 0", () => { extra.maximumAvailableStorageSpace = 100; return extra.maximumAvailableStorageSpace + " " + extra.spaceFree + " " + extra.spaceOccupied; });
            t.Expect("expirationDelay", "500", () => { extra.expirationDelay = 500; return extra.expirationDelay; });
            t.Expect("expirationDelay above the limit", "12960000", () => { extra.expirationDelay = 20000000; return extra.expirationDelay; });
            t.Expect("ClearCache of one cache", "true", () => extra.ClearCache());

            // The current cache, removing, and handles never given twice.
            t.Expect("currentCacheForWriting", "true", () => { Caching.currentCacheForWriting = extra; return Caching.currentCacheForWriting == extra; });
            t.Expect("RemoveCache of the current", "true true", () => BindingTable.Describe(Caching.RemoveCache(extra)) + " " + BindingTable.Describe(Caching.currentCacheForWriting == main));
            t.Expect("valid of a removed cache", "false", () => extra.valid);
            t.Expect("index of a removed cache", "-1", () => extra.index);
            t.Expect("path of a removed cache", Invalid, () => extra.path);
            t.Expect("readOnly of a removed cache", Invalid, () => extra.readOnly);
            t.Expect("spaceFree of a removed cache", Invalid, () => extra.spaceFree);
            t.Expect("maximumAvailableStorageSpace of a removed cache", Invalid, () => extra.maximumAvailableStorageSpace);
            t.Expect("set maximumAvailableStorageSpace of a removed cache", Invalid, () => { extra.maximumAvailableStorageSpace = 1; });
            t.Expect("spaceOccupied of a removed cache", Invalid, () => extra.spaceOccupied);
            t.Expect("expirationDelay of a removed cache", Invalid, () => extra.expirationDelay);
            t.Expect("set expirationDelay of a removed cache", Invalid, () => { extra.expirationDelay = 1; });
            t.Expect("ready of a removed cache", Invalid, () => extra.ready);
            t.Expect("ClearCache of a removed cache", Invalid, () => extra.ClearCache());
            t.Expect("RemoveCache again", Invalid, () => Caching.RemoveCache(extra));
            t.Expect("current set to a removed cache", Invalid, () => { Caching.currentCacheForWriting = extra; });
            t.Expect("MoveCacheBefore from a removed cache", "ArgumentException: Cache src is invalid.", () => Caching.MoveCacheBefore(extra, main));
            t.Expect("MoveCacheAfter to a removed cache", "ArgumentException: Cache dst is invalid.", () => Caching.MoveCacheAfter(main, extra));
            t.Expect("RemoveCache of the default", "false", () => Caching.RemoveCache(main));
            t.Expect("a new cache over the same folder takes a new handle", "true true", () => { Cache again = Caching.AddCache(root + "/Extra"); bool fresh = again != extra; bool removed = Caching.RemoveCache(again); return BindingTable.Describe(fresh) + " " + BindingTable.Describe(removed); });

            // A read-only cache.
            Cache locked = AddReadOnly(root + "/Locked");
            t.Expect("readOnly", "true", () => locked.readOnly);
            t.Expect("current set to a read-only cache", "InvalidOperationException: The input cache '" + locked.path + "' is readonly.", () => { Caching.currentCacheForWriting = locked; });
            t.Expect("ClearCache of a read-only cache", "true", () => locked.ClearCache());
            t.Expect("RemoveCache of the read-only cache", "true", () => Caching.RemoveCache(locked));

            // Versions of a bundle.
            t.Expect("IsVersionCached", "true false", () => BindingTable.Describe(Caching.IsVersionCached("http://host/b.bundle", "b", one)) + " " + BindingTable.Describe(Caching.IsVersionCached("http://host/b.bundle", "b", two)));
            t.Expect("IsVersionCached by the URL's name", "true", () => Caching.IsVersionCached("http://host/b.bundle?x=1", one));
            t.Expect("MarkAsUsed", "true false", () => BindingTable.Describe(Caching.MarkAsUsed("http://host/b", "b", one)) + " " + BindingTable.Describe(Caching.MarkAsUsed("http://host/b", "b", two)));
            t.Expect("GetCachedVersions", "[" + one.ToString() + "]", () => BindingTable.CallHidden(typeof(Caching), "GetCachedVersions", null, "b"));
            t.Expect("GetCachedVersions into a short list", "1 " + one.ToString(), () => { List<Hash128> list = new List<Hash128>(0); Caching.GetCachedVersions("b", list); return list.Count + " " + list[0].ToString(); });
            t.Expect("GetCachedVersions into a longer list", "1 " + one.ToString(), () => { List<Hash128> list = new List<Hash128>(); list.Add(two); list.Add(two); list.Add(two); Caching.GetCachedVersions("b", list); return list.Count + " " + list[0].ToString(); });
            t.Expect("ClearAllCachedVersions(\"\")", EmptyName, () => Caching.ClearAllCachedVersions(""));
            t.Expect("ClearAllCachedVersions(null)", EmptyName, () => Caching.ClearAllCachedVersions(null));
            t.Expect("ClearCachedVersion(\"\")", EmptyName, () => Caching.ClearCachedVersion("", one));
            t.Expect("ClearOtherCachedVersions(null)", EmptyName, () => Caching.ClearOtherCachedVersions(null, one));
            t.Expect("still cached after the refusals", "true", () => Caching.IsVersionCached("http://host/b", "b", one));
            t.Expect("ClearOtherCachedVersions keeps the hash", "true true", () => BindingTable.Describe(Caching.ClearOtherCachedVersions("b", one)) + " " + BindingTable.Describe(Caching.IsVersionCached("http://host/b", "b", one)));

            // The current cache's totals.
#pragma warning disable 618
            t.Expect("spaceOccupied counts the version", "true true", () => BindingTable.Describe(Caching.spaceOccupied > 0) + " " + BindingTable.Describe(Caching.spaceUsed == (int)Caching.spaceOccupied));
            t.Expect("spaceFree and spaceAvailable when used exceeds the maximum", "1 0 0", () => { Caching.maximumAvailableDiskSpace = 1; return Caching.maximumAvailableDiskSpace + " " + Caching.spaceFree + " " + Caching.spaceAvailable; });
#pragma warning restore 618
            t.Expect("restore the maximum", "true", () => { Caching.maximumAvailableDiskSpace = long.MaxValue; return Caching.spaceFree > 0; });
            t.Expect("expirationDelay of the current", "600", () => { Caching.expirationDelay = 600; return Caching.expirationDelay; });
            t.Expect("compressionEnabled", "false true", () => { Caching.compressionEnabled = false; bool off = Caching.compressionEnabled; Caching.compressionEnabled = BindingTable.BoolOfByteTwo(); return BindingTable.Describe(off) + " " + BindingTable.Describe(Caching.compressionEnabled); });
            t.Expect("ready", "true", () => Caching.ready);
#pragma warning disable 618
            t.Expect("GetVersionFromCache", "-1", () => Caching.GetVersionFromCache("http://host/b"));
            t.Expect("index", "true", () => Caching.index.Length >= 0);
#pragma warning restore 618
            t.Expect("ClearAllCachedVersions", "true false", () => BindingTable.Describe(Caching.ClearAllCachedVersions("b")) + " " + BindingTable.Describe(Caching.IsVersionCached("http://host/b", "b", one)));
            t.Expect("ClearCache", "true", () => Caching.ClearCache());
            return t.Mismatches;
        }
    }
}
