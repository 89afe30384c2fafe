using KavexEngine;

namespace KavexNativeTests
{
    // ColorUtility's parsing as scripts call it: the answer and the bytes
    // written, which are opaque white for a refused text.
    public static class ColorUtilityCases
    {
        static string Parse(string text)
        {
            object[] arguments = { text, new Color32(1, 2, 3, 4) };
            bool accepted = (bool)BindingTable.CallHidden(typeof(ColorUtility), "DoTryParseHtmlColor", null, arguments);
            Color32 c = (Color32)arguments[1];
            return BindingTable.Describe(accepted) + " " + c.r + " " + c.g + " " + c.b + " " + c.a;
        }

        public static string Run()
        {
            BindingTable t = new BindingTable();
            string[] cases = {
                "#FFF", "true 255 255 255 255",
                "#f00c", "true 255 0 0 204",
                "#00FF0080", "true 0 255 0 128",
                "#123", "true 17 34 51 255",
                "#112233", "true 17 34 51 255",
                "red", "true 255 0 0 255",
                "RED", "true 255 0 0 255",
                "Red", "true 255 0 0 255",
                "lightblue", "true 173 216 230 255",
                "magenta", "true 255 0 255 255",
                "grey", "true 128 128 128 255",
                "gray", "false 255 255 255 255",
                " red", "false 255 255 255 255",
                "#12345", "false 255 255 255 255",
                "#1234567", "false 255 255 255 255",
                "#GG0000", "false 255 255 255 255",
                "#", "false 255 255 255 255",
                "#1122334455", "false 255 255 255 255",
                "", "false 255 255 255 255",
            };
            for (int i = 0; i < cases.Length; i += 2)
            {
                string text = cases[i];
                t.Expect("DoTryParseHtmlColor(\"" + text + "\")", cases[i + 1], () => Parse(text));
            }
            t.Expect("DoTryParseHtmlColor(null)", "false 255 255 255 255", () => Parse(null));
            t.Expect("TryParseHtmlString of a refused text", "false (1.0, 1.0, 1.0, 1.0)", () => { Color c; bool ok = ColorUtility.TryParseHtmlString("nope", out c); return BindingTable.Describe(ok) + " (" + BindingTable.Decimal(c.r) + ", " + BindingTable.Decimal(c.g) + ", " + BindingTable.Decimal(c.b) + ", " + BindingTable.Decimal(c.a) + ")"; });
            t.Expect("TryParseHtmlString of #f00c", "true 1 0 0 0.8", () => { Color c; bool ok = ColorUtility.TryParseHtmlString("#f00c", out c); return BindingTable.Describe(ok) + " " + c.r + " " + c.g + " " + c.b + " " + c.a; });
            t.ExpectOnWorker("DoTryParseHtmlColor on a worker", "KavexException: DoTryParseHtmlColor" + LayerMaskCases.MainThreadOnlyTail, () => Parse("red"));
            return t.Mismatches;
        }
    }

    // LayerMask's layer names over the tag manager's default layers.
    public static class LayerMaskCases
    {
        public const string MainThreadOnlyTail = " can only be called from the main thread.\nConstructors and field initializers will be executed from the loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";

        public static string Run()
        {
            BindingTable t = new BindingTable();
            t.Expect("LayerToName(0)", "Default", () => LayerMask.LayerToName(0));
            t.Expect("LayerToName(4)", "Water", () => LayerMask.LayerToName(4));
            t.Expect("LayerToName of an unnamed layer", "", () => LayerMask.LayerToName(3));
            t.Expect("LayerToName(32)", "", () => LayerMask.LayerToName(32));
            t.Expect("LayerToName(-1)", "", () => LayerMask.LayerToName(-1));
            t.Expect("NameToLayer(\"Water\")", "4", () => LayerMask.NameToLayer("Water"));
            t.Expect("NameToLayer is case-sensitive", "-1", () => LayerMask.NameToLayer("water"));
            t.Expect("NameToLayer of an unknown name", "-1", () => LayerMask.NameToLayer("Nowhere"));
            t.Expect("NameToLayer(\"\")", "-1", () => LayerMask.NameToLayer(""));
            t.Expect("NameToLayer(null)", "-1", () => LayerMask.NameToLayer(null));
            t.Expect("GetMask", "17", () => LayerMask.GetMask("Default", "Water", "Nowhere"));
            t.ExpectOnWorker("NameToLayer on a worker", "KavexException: NameToLayer" + MainThreadOnlyTail, () => LayerMask.NameToLayer("Water"));
            return t.Mismatches;
        }
    }
}
