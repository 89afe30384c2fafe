using System;
using System.Reflection;
using KavexEngine;
using KavexEngine.Rendering;

namespace KavexNativeTests
{
    // PlayerPrefs, BootConfigData and SplashScreen through their calls. The
    // native test gives an empty store in a folder of its own and a boot
    // configuration at `bootConfig`.
    public static class PlayerPrefsBindingCases
    {
        static BootConfigData Wrap(IntPtr address)
        {
            return (BootConfigData)typeof(BootConfigData)
                .GetMethod("WrapBootConfigData", BindingFlags.Static | BindingFlags.NonPublic)
                .Invoke(null, new object[] { address });
        }

        public static string Run(IntPtr bootConfig)
        {
            CallOutcomeTable table = new CallOutcomeTable();
            // The demo's path: an integer written, then read back.
            table.Row("SetInt then GetInt", () => { PlayerPrefs.SetInt("demo", 42); return PlayerPrefs.GetInt("demo"); }, "=42");
            table.Row("SetFloat then GetFloat", () => { PlayerPrefs.SetFloat("f", 1.5f); return PlayerPrefs.GetFloat("f", 9); }, "=1.5");
            table.Row("SetString then GetString", () => { PlayerPrefs.SetString("s", "caf\u00e9"); return PlayerPrefs.GetString("s"); },
                      "=caf\u00e9");
            table.Row("GetInt of a string", () => PlayerPrefs.GetInt("s", 7), "=7");
            table.Row("GetFloat of an integer", () => PlayerPrefs.GetFloat("demo", 2.5f), "=2.5");
            table.Row("GetString of an integer", () => PlayerPrefs.GetString("demo", "fallback"), "=fallback");
            table.Row("GetString null default", () => PlayerPrefs.GetString("missing", null), "=");
            table.Row("null key", () => { PlayerPrefs.SetInt(null, 3); return PlayerPrefs.GetInt(""); }, "=3");
            table.Row("'@' names the same key as '_'", () => { PlayerPrefs.SetInt("a@b", 5); return PlayerPrefs.GetInt("a_b"); }, "=5");
            table.Row("HasKey", () => PlayerPrefs.HasKey("demo") + " " + PlayerPrefs.HasKey("missing"), "=True False");
            table.Row("DeleteKey", () => { PlayerPrefs.DeleteKey("f"); return PlayerPrefs.HasKey("f"); }, "=False");
            table.Row("Save", () => { PlayerPrefs.Save(); return PlayerPrefs.GetInt("demo"); }, "=42");
            table.Row("DeleteAll", () => { PlayerPrefs.DeleteAll(); return PlayerPrefs.HasKey("demo"); }, "=False");

            BootConfigData config = Wrap(bootConfig);
            table.Row("BootConfigData.AddKey", () => { config.AddKey("Mode", "fast"); config.AddKey("mode", "safe"); return null; }, "=null");
            table.Row("BootConfigData.SetValue null value", () => { config.SetValue("empty", null); return null; }, "=null");
            table.Row("BootConfigData.SetValue null key", () => { config.SetValue(null, "x"); return null; }, "=null");
            BootConfigData gone = Wrap(IntPtr.Zero);
            table.Row("BootConfigData null address: AddKey", () => { gone.AddKey("k", "v"); return null; },
                      "!System.NullReferenceException|GetRef");
            table.Row("BootConfigData null address: SetValue", () => { gone.SetValue("k", "v"); return null; },
                      "!System.NullReferenceException|GetRef");

            table.Row("SplashScreen", () => { SplashScreen.Begin(); SplashScreen.Draw(); return SplashScreen.isFinished; }, "=True");
            return table.Failures();
        }

        public static string RunOffTheMainThread()
        {
            CallOutcomeTable table = new CallOutcomeTable();
            int calls = table.AllRefusedOffTheMainThread(typeof(PlayerPrefs)) +
                        table.AllRefusedOffTheMainThread(typeof(BootConfigData)) +
                        table.AllRefusedOffTheMainThread(typeof(SplashScreen));
            if (calls != 15)
                table.Fail("expected 15 internal calls, found " + calls);
            return table.Failures();
        }
    }
}
