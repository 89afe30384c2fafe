using System;
using System.Collections.Generic;
using System.Threading;
using KavexEngine;

namespace KavexNativeTests
{
    // RectTransform's table over a rect transform the engine hands in (a
    // root, so its parent rectangle is empty): each row sets and reads back
    // through the script properties. Check returns the rows that disagree.
    public static class RectTransformBindingTable
    {
        static string Show(Vector2 v)
        {
            return "(" + v.x.ToString("R") + ", " + v.y.ToString("R") + ")";
        }

        static string Show(Rect r)
        {
            return "(" + r.x.ToString("R") + ", " + r.y.ToString("R") + ", " + r.width.ToString("R") + ", " +
                   r.height.ToString("R") + ")";
        }

        // One unit in the last place steps; positive floats only.
        static float StepULPs(float value, int ulps)
        {
            return BitConverter.ToSingle(BitConverter.GetBytes(BitConverter.ToInt32(BitConverter.GetBytes(value), 0) + ulps), 0);
        }

        // The tracker's call is the engine's own; scripts reach it through
        // reflection.
        static object CanRecordModifications()
        {
            return typeof(DrivenRectTransformTracker)
                .GetMethod("CanRecordModifications",
                           System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic)
                .Invoke(null, null);
        }

        static KeyValuePair<string, string>[] Rows(RectTransform rt)
        {
            return new KeyValuePair<string, string>[] {
                Row("CanRecordModifications", () => CanRecordModifications(), "True"),
                Row("defaults", () => Show(rt.anchorMin) + Show(rt.anchorMax) + Show(rt.anchoredPosition) + Show(rt.sizeDelta) + Show(rt.pivot),
                    "(0.5, 0.5)(0.5, 0.5)(0, 0)(100, 100)(0.5, 0.5)"),
                Row("sizeDelta lays the rect out", () => { rt.sizeDelta = new Vector2(40, 20); return Show(rt.rect); }, "(-20, -10, 40, 20)"),
                Row("pivot lays the rect out", () => { rt.pivot = new Vector2(0, 1); return Show(rt.rect) + Show(rt.pivot); }, "(0, -20, 40, 20)(0, 1)"),
                Row("anchoredPosition", () => { rt.anchoredPosition = new Vector2(3, -4); return Show(rt.anchoredPosition); }, "(3, -4)"),
                Row("-0 counts as 0", () => { rt.anchoredPosition = new Vector2(0, 0); rt.anchoredPosition = new Vector2(-0.0f, 0); return (1 / rt.anchoredPosition.x).ToString(); }, "Infinity"),
                Row("10 ulps change nothing", () => { rt.anchorMin = new Vector2(0.25f, 0.25f); rt.anchorMin = new Vector2(StepULPs(0.25f, 10), 0.25f); return (rt.anchorMin.x == 0.25f).ToString(); }, "True"),
                Row("11 ulps store", () => { rt.anchorMin = new Vector2(StepULPs(0.25f, 11), 0.25f); return (rt.anchorMin.x == StepULPs(0.25f, 11)).ToString(); }, "True"),
                Row("NaN stores", () => { rt.anchorMax = new Vector2(float.NaN, 1); return float.IsNaN(rt.anchorMax.x).ToString(); }, "True"),
                Row("drivenByObject", () => { rt.drivenByObject = rt; return rt.drivenByObject == null ? "null" : "set"; }, "null"),
                Row("drivenProperties", () => { rt.drivenProperties = DrivenTransformProperties.PivotX; return rt.drivenProperties.ToString(); }, "None"),
            };
        }

        static KeyValuePair<string, string> Row(string call, Func<object> run, string expected)
        {
            string seen = BindingRows.Outcome(run);
            return new KeyValuePair<string, string>(call, seen == expected ? null : "expected \"" + expected + "\", got \"" + seen + "\"");
        }

        public static string Check(RectTransform rt)
        {
            List<string> failures = new List<string>();
            foreach (KeyValuePair<string, string> row in Rows(rt))
                if (row.Value != null)
                    failures.Add(row.Key + ": " + row.Value);
            return string.Join("\n", failures.ToArray());
        }

        // Every call shape on a wrapper whose rect transform is gone.
        public static string OnDestroyed(RectTransform rt)
        {
            string[] seen = {
                BindingRows.Outcome(() => rt.rect),
                BindingRows.Outcome(() => rt.pivot),
                BindingRows.Outcome(() => { rt.sizeDelta = new Vector2(0, 0); return "returned"; }),
                BindingRows.Outcome(() => rt.drivenByObject),
                BindingRows.Outcome(() => { rt.drivenProperties = DrivenTransformProperties.None; return "returned"; }),
            };
            return string.Join("\n", seen);
        }

        public static string FromWorkerThread(RectTransform rt)
        {
            string[] seen = new string[3];
            BindingRows.RunOnWorker(() => {
                seen[0] = BindingRows.Outcome(() => CanRecordModifications());
                seen[1] = BindingRows.Outcome(() => rt.anchorMin);
                seen[2] = BindingRows.Outcome(() => { rt.pivot = new Vector2(0, 0); return "returned"; });
            });
            return string.Join("\n", seen);
        }
    }
}
