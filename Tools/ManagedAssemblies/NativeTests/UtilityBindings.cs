using System;
using System.Collections.Generic;
using System.Threading;
using KavexEngine;

namespace KavexNativeTests
{
    // The PropertyNameUtils and Utils groups' table: a call and what the
    // script sees (a value, or "Type|message" for an exception). Check
    // returns the rows that disagree, one line each.
    public static class UtilityBindingTable
    {
        static readonly string kZeros30 = new string('0', 30);

        static KeyValuePair<string, string>[] Rows()
        {
            return new KeyValuePair<string, string>[] {
                Row("PropertyNameFromString(null)", () => IdOf(null), "0"),
                Row("PropertyNameFromString(\"\")", () => IdOf(""), "0"),
                Row("PropertyNameFromString(\"abc\")", () => IdOf("abc"), "891568578"),
                // A zero unit counts like any other, on the ASCII path and on
                // the UTF-8 path alike.
                Row("PropertyNameFromString(\"a\\0b\")", () => IdOf("a\u0000b"), "367556721"),
                Row("PropertyNameFromString(\"\u00e9\\0b\")", () => IdOf("\u00e9\u0000b"), "816445551"),
                Row("Hash128.Parse(\"0f\")", () => Hash128.Parse("0f").ToString(), "0f" + kZeros30),
                Row("Hash128.Parse(\"\")", () => Hash128.Parse("").ToString(), new string('0', 32)),
                Row("Hash128.Parse(null)", () => Hash128.Parse(null).ToString(), new string('0', 32)),
                Row("Hash128.Parse(\"abc\")", () => Hash128.Parse("abc").ToString(), "ab" + kZeros30),
                Row("Hash128.Parse(34 digits)", () => Hash128.Parse("00112233445566778899aabbccddeeff12").ToString(),
                    "00112233445566778899aabbccddeeff"),
                Row("Hash128(1, 0, 0, 0)", () => new Hash128(1, 0, 0, 0).ToString(), "01" + kZeros30),
                Row("Hash128(0x04030201, ...)", () => new Hash128(0x04030201, 0, 0, 0xF0000000).ToString(),
                    "01020304" + new string('0', 22) + "f0"),
                Row("GetGlobalEventQueue", () => KavexEventQueueSystem.GetGlobalEventQueue() == IntPtr.Zero, "True"),
                Row("WriteStringToKavexLog(null)", () => { KavexLogWriter.WriteStringToKavexLog(null); return "returned"; }, "returned"),
            };
        }

        // The id field is the engine's; a script only passes the value on.
        static int IdOf(string name)
        {
            object boxed = PropertyNameUtils.PropertyNameFromString(name);
            return (int)typeof(PropertyName)
                .GetField("id", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic)
                .GetValue(boxed);
        }

        static KeyValuePair<string, string> Row(string call, Func<object> run, string expected)
        {
            string seen = BindingRows.Outcome(run);
            return new KeyValuePair<string, string>(call, seen == expected ? null : "expected \"" + expected + "\", got \"" + seen + "\"");
        }

        public static string Check()
        {
            List<string> failures = new List<string>();
            foreach (KeyValuePair<string, string> row in Rows())
                if (row.Value != null)
                    failures.Add(row.Key + ": " + row.Value);
            return string.Join("\n", failures.ToArray());
        }

        // Names of every kind the id's two paths take: ASCII, text beyond
        // ASCII, a zero unit inside, more units than one conversion chunk.
        static string[] SampleNames()
        {
            return new string[] {
                "abc", "_MainTex", "a\u0000b", "caf\u00e9", "\u00e9\u0000b", "\u65e5\u672c", "\ud83d\ude00",
                new string('x', 300), new string('y', 255) + "\u00e9",
            };
        }

        // One line per name: its UTF-8 bytes in hexadecimal, a tab, its id,
        // for a check against another CRC-32.
        public static string SampleIds()
        {
            List<string> lines = new List<string>();
            foreach (string name in SampleNames())
            {
                byte[] bytes = new System.Text.UTF8Encoding(false, false).GetBytes(name);
                lines.Add(BitConverter.ToString(bytes).Replace("-", "").ToLowerInvariant() + "\t" +
                          IdOf(name));
            }
            return string.Join("\n", lines.ToArray());
        }

        // The log writer needs no main thread; the other calls do.
        public static string FromWorkerThread()
        {
            string[] seen = new string[3];
            BindingRows.RunOnWorker(() => {
                seen[0] = BindingRows.Outcome(() => { KavexLogWriter.WriteStringToKavexLog("from a worker\n"); return "returned"; });
                seen[1] = BindingRows.Outcome(() => IdOf("abc"));
                seen[2] = BindingRows.Outcome(() => Hash128.Parse("0f").ToString());
            });
            return string.Join("\n", seen);
        }
    }
}
