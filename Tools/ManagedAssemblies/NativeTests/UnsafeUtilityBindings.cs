using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Threading;
using KavexEngine;

namespace KavexNativeTests
{
    // UnsafeUtility's table: a call and what the script sees. Check returns
    // the rows that disagree, one line each.
    public static class UnsafeUtilityBindingTable
    {
        [StructLayout(LayoutKind.Sequential)]
        struct IntAndFloat
        {
            public int i;
            public float f;
        }

        // 16 bytes holding 0 to 15, copied `size` bytes from offset `from` to
        // offset `to` inside the same block; the block afterwards, in hex.
        static string CopyWithin(int from, int to, int size)
        {
            IntPtr block = UnsafeUtility.Malloc(16, 16, Allocator.Persistent);
            for (int i = 0; i < 16; ++i)
                Marshal.WriteByte(block, i, (byte)i);
            UnsafeUtility.MemCpy(new IntPtr(block.ToInt64() + to), new IntPtr(block.ToInt64() + from), size);
            string bytes = "";
            for (int i = 0; i < 16; ++i)
                bytes += Marshal.ReadByte(block, i).ToString("x");
            UnsafeUtility.Free(block, Allocator.Persistent);
            return bytes;
        }

        static string AllocateAndFree(int size, int alignment, Allocator allocator)
        {
            IntPtr block = UnsafeUtility.Malloc(size, alignment, allocator);
            if (block == IntPtr.Zero)
                return "null";
            string aligned = block.ToInt64() % alignment == 0 ? "aligned" : "misaligned";
            if (size > 0)
            {
                Marshal.WriteByte(block, 0, 1);
                Marshal.WriteByte(block, size - 1, 2);
            }
            UnsafeUtility.Free(block, allocator);
            return aligned;
        }

        static KeyValuePair<string, string>[] Rows()
        {
            return new KeyValuePair<string, string>[] {
                Row("Malloc(64, 16, Persistent)", () => AllocateAndFree(64, 16, Allocator.Persistent), "aligned"),
                Row("Malloc(100, 64, Temp)", () => AllocateAndFree(100, 64, Allocator.Temp), "aligned"),
                Row("Malloc(8, 4, TempJob)", () => AllocateAndFree(8, 4, Allocator.TempJob), "aligned"),
                Row("Malloc(64, 16, Invalid)", () => AllocateAndFree(64, 16, Allocator.Invalid), "null"),
                Row("Malloc(64, 16, None)", () => AllocateAndFree(64, 16, Allocator.None), "null"),
                Row("Malloc(64, 16, 5)", () => AllocateAndFree(64, 16, (Allocator)5), "null"),
                Row("Free(null, Persistent)", () => { UnsafeUtility.Free(IntPtr.Zero, Allocator.Persistent); return "returned"; }, "returned"),
                Row("Free(a block, None)", () => { UnsafeUtility.Free(new IntPtr(16), Allocator.None); return "returned"; }, "returned"),
                Row("MemCpy forward within a block", () => CopyWithin(0, 4, 8), "012301234567cdef"),
                Row("MemCpy backward within a block", () => CopyWithin(4, 0, 8), "456789ab89abcdef"),
                Row("MemCpy of 0 bytes", () => CopyWithin(0, 8, 0), "0123456789abcdef"),
                Row("SizeOfStruct(int and float)", () => UnsafeUtility.SizeOf<IntAndFloat>(), "8"),
                Row("SizeOfStruct(AtomicSafetyHandle)", () => UnsafeUtility.SizeOfStruct(typeof(AtomicSafetyHandle)), "16"),
                Row("SizeOfStruct(null)", () => UnsafeUtility.SizeOfStruct(null),
                    "System.ArgumentNullException|Value cannot be null.\nParameter name: type"),
            };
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

        // Sizes and alignments the allocator cannot take: each logs an error
        // and gives null or copies nothing.
        public static string RefusedSizes()
        {
            string[] seen = {
                AllocateAndFree(-1, 16, Allocator.Persistent),
                AllocateAndFree(16, 0, Allocator.Persistent),
                AllocateAndFree(16, 24, Allocator.TempJob),
                CopyWithin(0, 4, -1),
            };
            return string.Join("\n", seen);
        }

        public static void LogError(string message, string file, int line)
        {
            UnsafeUtility.LogError(message, file, line);
        }

        // Job threads use all of it: each allocator on a thread of its own,
        // joined before the results are read.
        public static string FromWorkerThread()
        {
            string[] seen = new string[4];
            BindingRows.RunOnWorker(() => {
                seen[0] = BindingRows.Outcome(() => AllocateAndFree(32, 16, Allocator.Temp));
                seen[1] = BindingRows.Outcome(() => AllocateAndFree(32, 16, Allocator.TempJob));
                seen[2] = BindingRows.Outcome(() => AllocateAndFree(32, 16, Allocator.Persistent));
                seen[3] = BindingRows.Outcome(() => CopyWithin(0, 1, 4));
            });
            return string.Join("\n", seen);
        }
    }
}
