using System;
using KavexEngine;

namespace KavexNativeTests
{
    // Gradient's calls as scripts make them. Values() touches no engine
    // state and logs nothing, so it runs the same on any thread; Run() runs
    // it on the main thread and on a worker, then the refused key arrays
    // (each logs an error) and released gradients.
    public static class GradientCases
    {
        static readonly Color Red = new Color(1, 0, 0, 1);
        static readonly Color Blue = new Color(0, 0, 1, 1);

        static string Describe(Color c)
        {
            return "(" + BindingTable.Decimal(c.r) + ", " + BindingTable.Decimal(c.g) + ", " + BindingTable.Decimal(c.b) + ", " + BindingTable.Decimal(c.a) + ")";
        }

        static string Keys(Gradient g)
        {
            string text = "";
            foreach (GradientColorKey k in g.colorKeys)
                text += (text.Length > 0 ? " " : "") + Describe(k.color) + "@" + BindingTable.Decimal(k.time);
            text += " |";
            foreach (GradientAlphaKey k in g.alphaKeys)
                text += " " + BindingTable.Decimal(k.alpha) + "@" + BindingTable.Decimal(k.time);
            return text;
        }

        static Gradient RedToBlue()
        {
            Gradient g = new Gradient();
            g.SetKeys(new GradientColorKey[] { new GradientColorKey(Red, 0), new GradientColorKey(Blue, 1) },
                      new GradientAlphaKey[] { new GradientAlphaKey(1, 0), new GradientAlphaKey(0, 1) });
            return g;
        }

        static GradientColorKey[] ColorKeys(int count)
        {
            GradientColorKey[] keys = new GradientColorKey[count];
            for (int i = 0; i < count; ++i)
                keys[i] = new GradientColorKey(Blue, i / 10f);
            return keys;
        }

        static GradientAlphaKey[] AlphaKeys(int count)
        {
            GradientAlphaKey[] keys = new GradientAlphaKey[count];
            for (int i = 0; i < count; ++i)
                keys[i] = new GradientAlphaKey(0.5f, i / 10f);
            return keys;
        }

        static void Release(Gradient g)
        {
            BindingTable.CallHidden(typeof(Gradient), "Cleanup", g);
        }

        public static unsafe string KeySizes()
        {
            return sizeof(GradientColorKey) + " " + sizeof(GradientAlphaKey);
        }

        static void AddValues(BindingTable t)
        {
            t.Expect("a new gradient", "(1.0, 1.0, 1.0, 1.0)@0.0 (1.0, 1.0, 1.0, 1.0)@1.0 | 1.0@0.0 1.0@1.0", () => Keys(new Gradient()));
            t.Expect("mode of a new gradient", "Blend", () => new Gradient().mode);
            t.Expect("blend halfway", "(0.5, 0.0, 0.5, 0.5)", () => Describe(RedToBlue().Evaluate(0.5f)));
            t.Expect("time clamped below", "true", () => { Gradient g = RedToBlue(); return Describe(g.Evaluate(-1)) == Describe(g.Evaluate(0)) && Describe(g.Evaluate(0)) == "(1.0, 0.0, 0.0, 1.0)"; });
            t.Expect("time clamped above", "(0.0, 0.0, 1.0, 0.0)", () => Describe(RedToBlue().Evaluate(7)));
            t.Expect("fixed holds each key up to its time", "(0.0, 0.0, 1.0, 0.0) (1.0, 0.0, 0.0, 1.0)", () => { Gradient g = RedToBlue(); g.mode = GradientMode.Fixed; return Describe(g.Evaluate(0.25f)) + " " + Describe(g.Evaluate(0)); });
            t.Expect("any mode is kept, and is not blend", "7 true", () => { Gradient g = RedToBlue(); g.mode = (GradientMode)7; Gradient f = RedToBlue(); f.mode = GradientMode.Fixed; return (int)g.mode + " " + BindingTable.Describe(Describe(g.Evaluate(0.25f)) == Describe(f.Evaluate(0.25f))); });
            t.Expect("colour keys read alpha 1", "(1.0, 0.0, 0.0, 1.0)@0.0 (0.0, 0.0, 1.0, 1.0)@1.0 |", () => { Gradient g = new Gradient(); g.colorKeys = new GradientColorKey[] { new GradientColorKey(new Color(1, 0, 0, 0.2f), 0), new GradientColorKey(new Color(0, 0, 1, 0), 1) }; string k = Keys(g); return k.Substring(0, k.IndexOf('|') + 1); });
            t.Expect("a time reads back in 1/65535 steps", "true", () => { Gradient g = new Gradient(); g.alphaKeys = new GradientAlphaKey[] { new GradientAlphaKey(1, 0), new GradientAlphaKey(0, 0.5f) }; return g.alphaKeys[1].time == 32768f / 65535f; });
            t.Expect("keys sorted by time", "(1.0, 0.0, 0.0, 1.0)@0.2 (0.0, 0.0, 1.0, 1.0)@0.8 | 0.0@0.0 1.0@0.6", () => { Gradient g = new Gradient(); g.SetKeys(new GradientColorKey[] { new GradientColorKey(Blue, 0.8f), new GradientColorKey(Red, 0.2f) }, new GradientAlphaKey[] { new GradientAlphaKey(1, 0.6f), new GradientAlphaKey(0, 0) }); return Keys(g); });
            t.Expect("times clamped to [0, 1]", "(0.0, 0.0, 1.0, 1.0)@0.0 (1.0, 0.0, 0.0, 1.0)@1.0 |", () => { Gradient g = new Gradient(); g.colorKeys = new GradientColorKey[] { new GradientColorKey(Red, 3), new GradientColorKey(Blue, -2) }; string k = Keys(g); return k.Substring(0, k.IndexOf('|') + 1); });
            t.Expect("one key becomes two", "(0.0, 0.0, 1.0, 1.0)@0.0 (0.0, 0.0, 1.0, 1.0)@1.0 | 0.5@0.0 0.5@1.0", () => { Gradient g = new Gradient(); g.SetKeys(ColorKeys(1), AlphaKeys(1)); return Keys(g); });
            t.Expect("eight keys of each are taken", "8 8", () => { Gradient g = new Gradient(); g.SetKeys(ColorKeys(8), AlphaKeys(8)); return g.colorKeys.Length + " " + g.alphaKeys.Length; });
            t.Expect("key records", "20 8", () => KeySizes());
        }

        public static string Values()
        {
            BindingTable t = new BindingTable();
            AddValues(t);
            return t.Mismatches;
        }

        public static string Run()
        {
            BindingTable t = new BindingTable();
            AddValues(t);
            // No main-thread check: the same values on a thread of its own.
            t.ExpectOnWorker("every value case on a worker", "", () => Values());

            // Refused arrays: an error, and the gradient as it was.
            string before = Keys(RedToBlue());
            t.Expect("nine colour keys", before, () => { Gradient g = RedToBlue(); g.colorKeys = ColorKeys(9); return Keys(g); });
            t.Expect("nine alpha keys", before, () => { Gradient g = RedToBlue(); g.alphaKeys = AlphaKeys(9); return Keys(g); });
            t.Expect("null colour keys", before, () => { Gradient g = RedToBlue(); g.colorKeys = null; return Keys(g); });
            t.Expect("null alpha keys", before, () => { Gradient g = RedToBlue(); g.alphaKeys = null; return Keys(g); });
            t.Expect("SetKeys with null alphas changes neither", before, () => { Gradient g = RedToBlue(); g.SetKeys(ColorKeys(3), null); return Keys(g); });
            t.Expect("SetKeys with nine colours changes neither", before, () => { Gradient g = RedToBlue(); g.SetKeys(ColorKeys(9), AlphaKeys(2)); return Keys(g); });

            // A released gradient: every call shape raises "GetRef", but a
            // refused array is refused before the gradient is looked for.
            Gradient gone = RedToBlue();
            Release(gone);
            Release(gone);
            t.Expect("Evaluate after release", "NullReferenceException: GetRef", () => gone.Evaluate(0));
            t.Expect("colorKeys after release", "NullReferenceException: GetRef", () => gone.colorKeys);
            t.Expect("set colorKeys after release", "NullReferenceException: GetRef", () => { gone.colorKeys = ColorKeys(2); });
            t.Expect("alphaKeys after release", "NullReferenceException: GetRef", () => gone.alphaKeys);
            t.Expect("set alphaKeys after release", "NullReferenceException: GetRef", () => { gone.alphaKeys = AlphaKeys(2); });
            t.Expect("mode after release", "NullReferenceException: GetRef", () => gone.mode);
            t.Expect("set mode after release", "NullReferenceException: GetRef", () => { gone.mode = GradientMode.Fixed; });
            t.Expect("SetKeys after release", "NullReferenceException: GetRef", () => gone.SetKeys(ColorKeys(2), AlphaKeys(2)));
            t.Expect("a refused array after release", "done", () => { gone.colorKeys = null; });
            return t.Mismatches;
        }
    }
}
