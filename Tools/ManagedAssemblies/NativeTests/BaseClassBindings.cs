using System;
using System.Collections.Generic;
using System.Threading;
using KavexEngine;

namespace KavexNativeTests
{
    // The base-class group's table: each row is a call and what the script
    // sees on the null device (a value, or "Type|message" for an exception).
    // Check returns the rows that disagree, one line each; empty when all
    // agree.
    public static class BaseClassBindingTable
    {
        struct Row
        {
            public string call;
            public Func<object> run;
            public string expected;

            public Row(string call, Func<object> run, string expected)
            {
                this.call = call;
                this.run = run;
                this.expected = expected;
            }
        }

        const string kBadTextureFormat = "System.ArgumentException|Failed SupportsTextureFormat; format is not a valid TextureFormat";
        const string kBadRenderFormat =
            "System.ArgumentException|Failed SupportsRenderTextureFormat; format is not a valid RenderTextureFormat";

        static Row[] Rows()
        {
            return new Row[] {
                new Row("SupportsTextureFormat(0)", () => SystemInfo.SupportsTextureFormat((TextureFormat)0), kBadTextureFormat),
                new Row("SupportsTextureFormat(1)", () => SystemInfo.SupportsTextureFormat((TextureFormat)1), "True"),
                new Row("SupportsTextureFormat(63)", () => SystemInfo.SupportsTextureFormat((TextureFormat)63), "True"),
                new Row("SupportsTextureFormat(64)", () => SystemInfo.SupportsTextureFormat((TextureFormat)64), kBadTextureFormat),
                new Row("SupportsTextureFormat(-1)", () => SystemInfo.SupportsTextureFormat((TextureFormat)(-1)), kBadTextureFormat),
                new Row("SupportsRenderTextureFormat(0)", () => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)0), "True"),
                new Row("SupportsRenderTextureFormat(25)", () => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)25), "False"),
                new Row("SupportsRenderTextureFormat(26)", () => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)26), kBadRenderFormat),
                new Row("SupportsRenderTextureFormat(-1)", () => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)(-1)), kBadRenderFormat),
                new Row("supportsRenderTextures", () => SystemInfo.supportsRenderTextures, "True"),
                new Row("deviceType", () => SystemInfo.deviceType, "Desktop"),
                new Row("supportsStencil", () => SystemInfo.supportsStencil, "1"),
                new Row("graphicsDeviceName", () => SystemInfo.graphicsDeviceName, "Null Device"),
                new Row("graphicsDeviceVendor", () => SystemInfo.graphicsDeviceVendor, "Kavex Technologies"),
                new Row("graphicsDeviceVersion", () => SystemInfo.graphicsDeviceVersion, "NULL 1.0 [1.0]"),
                new Row("graphicsDeviceType", () => SystemInfo.graphicsDeviceType, "Null"),
                new Row("graphicsMemorySize", () => SystemInfo.graphicsMemorySize, "128"),
                new Row("graphicsShaderLevel", () => SystemInfo.graphicsShaderLevel, "30"),
                new Row("graphicsUVStartsAtTop", () => SystemInfo.graphicsUVStartsAtTop, "True"),
                new Row("graphicsMultiThreaded", () => SystemInfo.graphicsMultiThreaded, "False"),
                new Row("maxTextureSize", () => SystemInfo.maxTextureSize, "4096"),
                new Row("maxCubemapSize", () => SystemInfo.maxCubemapSize, "512"),
                new Row("maxRenderTextureSize", () => SystemInfo.maxRenderTextureSize, "4096"),
                new Row("supportedRenderTargetCount", () => SystemInfo.supportedRenderTargetCount, "1"),
                new Row("npotSupport", () => SystemInfo.npotSupport, "Restricted"),
                new Row("supportsImageEffects", () => SystemInfo.supportsImageEffects, "True"),
                new Row("supportsRenderToCubemap", () => SystemInfo.supportsRenderToCubemap, "False"),
                new Row("supportsShadows", () => SystemInfo.supportsShadows, "False"),
                new Row("supportsRawShadowDepthSampling", () => SystemInfo.supportsRawShadowDepthSampling, "False"),
                new Row("supportsMotionVectors", () => SystemInfo.supportsMotionVectors, "False"),
                new Row("supports2DArrayTextures", () => SystemInfo.supports2DArrayTextures, "False"),
                new Row("supportsInstancing", () => SystemInfo.supportsInstancing, "False"),
                new Row("supportsComputeShaders", () => SystemInfo.supportsComputeShaders, "False"),
                new Row("supportsSparseTextures", () => SystemInfo.supportsSparseTextures, "False"),
                new Row("supportsGyroscope", () => SystemInfo.supportsGyroscope, "False"),
                new Row("processorCount > 0", () => SystemInfo.processorCount > 0, "True"),
                new Row("operatingSystem not empty", () => SystemInfo.operatingSystem.Length > 0, "True"),
                new Row("SetDirty on a live object", DirtyALiveObject, "returned"),
                new Row("SetDirty on a destroyed object", () => Dirty(Destroyed()), "System.NullReferenceException|"),
            };
        }

        static object Dirty(ScriptableObject target)
        {
            target.SetDirty();
            return "returned";
        }

        static object DirtyALiveObject()
        {
            ScriptableObject made = ScriptableObject.CreateInstance<PlainScriptable>();
            try
            {
                return Dirty(made);
            }
            finally
            {
                KavexEngine.Object.DestroyImmediate(made);
            }
        }

        static ScriptableObject Destroyed()
        {
            ScriptableObject made = ScriptableObject.CreateInstance<PlainScriptable>();
            KavexEngine.Object.DestroyImmediate(made);
            return made;
        }

        static string Outcome(Func<object> run)
        {
            try
            {
                object value = run();
                return value == null ? "null" : value.ToString();
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName + "|" + exception.Message;
            }
        }

        public static string Check()
        {
            List<string> failures = new List<string>();
            foreach (Row row in Rows())
            {
                string seen = Outcome(row.run);
                if (seen != row.expected)
                    failures.Add(row.call + ": expected \"" + row.expected + "\", got \"" + seen + "\"");
            }
            return string.Join("\n", failures.ToArray());
        }

        // A getter, a method with an argument and a ScriptableObject call made
        // from a thread of their own: each raises the main-thread error. The
        // thread is joined before the results are read.
        public static string FromWorkerThread()
        {
            string[] seen = new string[3];
            BindingRows.RunOnWorker(() => {
                seen[0] = Outcome(() => SystemInfo.deviceType);
                seen[1] = Outcome(() => SystemInfo.SupportsTextureFormat(TextureFormat.RGBA32));
                seen[2] = Outcome(() => ScriptableObject.CreateInstance("AnyName"));
            });
            return string.Join("\n", seen);
        }
    }

    public class PlainScriptable : ScriptableObject
    {
    }
}
