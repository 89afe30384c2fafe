using System;
using KavexEngine;
using KavexNativeTests.Json;

namespace KavexNativeTests
{
    // JsonUtility's three calls through their registered bindings. `mover`
    // is a script behaviour whose speed is 3, `texture` an engine object of a
    // class derived from Object; both made by the native test.
    public static class JsonUtilityBindingCases
    {
        public static string Run(object mover, object texture)
        {
            CallOutcomeTable table = new CallOutcomeTable();
            const string argument = "!System.ArgumentException|";
            table.Row("ToJson(null)", () => JsonUtility.ToJson(null, false), "=");
            table.Row("ToJson(engine object)", () => JsonUtility.ToJson(texture, false),
                      argument + "JsonUtility.ToJson does not support engine types.");
            table.Row("ToJson(script behaviour)", () => JsonUtility.ToJson(mover, false), "={\"speed\":3}");
            table.Row("ToJson(pretty)", () => JsonUtility.ToJson(mover, true).Contains("\n"), "=True");

            table.Row("FromJson", () => ((Sample)JsonUtility.FromJson("{\"i\":4}", typeof(Sample))).i, "=4");
            table.Row("FromJson<T>", () => JsonUtility.FromJson<Sample>("{\"i\":5}").i, "=5");
            string notAnObject = "[1]";
            table.Row("FromJson(array)", () => JsonUtility.FromJson(notAnObject, typeof(Sample)),
                      argument + "JSON must represent an object type.");
            table.Row("the script's text is not parsed in place", () => notAnObject, "=[1]");
            table.Row("FromJson(null, null)", () => JsonUtility.FromJson(null, null), "=null");
            table.Row("FromJson(\"\", null)", () => JsonUtility.FromJson("", null), "=null");
            table.Row("FromJson(text, null)", () => JsonUtility.FromJson("{}", null), "!System.ArgumentNullException|type");
            table.Row("FromJson(abstract)", () => JsonUtility.FromJson("{}", typeof(AbstractSerializable)),
                      argument + "Cannot deserialize JSON to new instances of type 'AbstractSerializable.'");
            table.Row("FromJson(engine class)", () => JsonUtility.FromJson("{}", typeof(KavexNativeTests.Json.Texture)),
                      argument + "Cannot deserialize JSON to new instances of type 'Texture.'");

            Sample sample = new Sample();
            table.Row("FromJsonOverwrite", () => { JsonUtility.FromJsonOverwrite("{\"i\":9}", sample); return sample.i; }, "=9");
            table.Row("FromJsonOverwrite(\"\")", () => { JsonUtility.FromJsonOverwrite("", sample); return sample.i; }, "=9");
            table.RowStartingWith("FromJsonOverwrite(broken)", () => { JsonUtility.FromJsonOverwrite("{\"i\":", sample); return null; },
                                  argument);
            table.Row("FromJsonOverwrite(text, null)", () => { JsonUtility.FromJsonOverwrite("{}", null); return null; },
                      "!System.ArgumentNullException|objectToOverwrite");
            table.Row("FromJsonOverwrite(engine object)", () => { JsonUtility.FromJsonOverwrite("{}", texture); return null; },
                      argument + "Engine types cannot be overwritten from JSON outside of the Editor.");
            table.Row("FromJsonOverwrite(script behaviour)", () => {
                JsonUtility.FromJsonOverwrite("{\"speed\":7}", mover);
                return JsonUtility.ToJson(mover, false);
            }, "={\"speed\":7}");
            return table.Failures();
        }

        // Thread-safe: the native test clears the main thread's permission.
        public static string RunWithoutMainThreadPermission()
        {
            CallOutcomeTable table = new CallOutcomeTable();
            Sample sample = JsonUtility.FromJson<Sample>("{\"i\":6}");
            table.Row("FromJson", () => sample.i, "=6");
            table.Row("ToJson", () => JsonUtility.ToJson(sample, false).Contains("\"i\":6,"), "=True");
            table.Row("FromJsonOverwrite", () => { JsonUtility.FromJsonOverwrite("{\"i\":8}", sample); return sample.i; }, "=8");
            return table.Failures();
        }
    }
}
