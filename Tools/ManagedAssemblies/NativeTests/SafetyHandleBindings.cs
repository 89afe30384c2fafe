using System;
using System.Collections.Generic;
using System.Threading;
using KavexEngine;

namespace KavexNativeTests
{
    // AtomicSafetyHandle's table: each row makes its handles, runs the calls
    // and gives what the script saw. Check returns the rows that disagree.
    public static class SafetyHandleBindingTable
    {
        const string kDeallocated = "System.InvalidOperationException|The Buffer has been deallocated.";

        static string Run(Action action)
        {
            return BindingRows.Outcome(() => { action(); return "returned"; });
        }

        static KeyValuePair<string, string[]>[] Rows()
        {
            return new KeyValuePair<string, string[]>[] {
                Row("a new handle passes every check", () => {
                    AtomicSafetyHandle handle = AtomicSafetyHandle.Create();
                    string[] seen = { Run(() => AtomicSafetyHandle.CheckReadAndThrowNoEarlyOut(handle)),
                                      Run(() => AtomicSafetyHandle.CheckWriteAndThrowNoEarlyOut(handle)),
                                      Run(() => AtomicSafetyHandle.CheckDeallocateAndThrow(handle)) };
                    AtomicSafetyHandle.Release(handle);
                    return seen;
                }, "returned", "returned", "returned"),
                Row("a released handle fails every check", () => {
                    AtomicSafetyHandle handle = AtomicSafetyHandle.Create();
                    AtomicSafetyHandle.Release(handle);
                    return new string[] { Run(() => AtomicSafetyHandle.CheckReadAndThrowNoEarlyOut(handle)),
                                          Run(() => AtomicSafetyHandle.CheckWriteAndThrowNoEarlyOut(handle)),
                                          Run(() => AtomicSafetyHandle.CheckDeallocateAndThrow(handle)) };
                }, kDeallocated, kDeallocated, kDeallocated),
                Row("the default handle fails every check", () => {
                    AtomicSafetyHandle handle = new AtomicSafetyHandle();
                    return new string[] { Run(() => AtomicSafetyHandle.CheckReadAndThrowNoEarlyOut(handle)),
                                          Run(() => AtomicSafetyHandle.CheckWriteAndThrowNoEarlyOut(handle)),
                                          Run(() => AtomicSafetyHandle.CheckDeallocateAndThrow(handle)) };
                }, kDeallocated, kDeallocated, kDeallocated),
                Row("PrepareUndisposable changes only the caller's copy", () => {
                    AtomicSafetyHandle handle = AtomicSafetyHandle.Create();
                    AtomicSafetyHandle copy = handle;
                    AtomicSafetyHandle.PrepareUndisposable(ref copy);
                    string[] seen = { Run(() => AtomicSafetyHandle.CheckDeallocateAndThrow(copy)),
                                      Run(() => AtomicSafetyHandle.CheckDeallocateAndThrow(handle)) };
                    AtomicSafetyHandle.Release(handle);
                    return seen;
                }, kDeallocated, "returned"),
                Row("bumping the secondary version fails the secondary handles", () => {
                    AtomicSafetyHandle handle = AtomicSafetyHandle.Create();
                    AtomicSafetyHandle secondary = handle;
                    AtomicSafetyHandle.UseSecondaryVersion(ref secondary);
                    string before = Run(() => AtomicSafetyHandle.CheckReadAndThrowNoEarlyOut(secondary));
                    AtomicSafetyHandle.BumpSecondaryVersion(ref handle);
                    string[] seen = { before, Run(() => AtomicSafetyHandle.CheckReadAndThrowNoEarlyOut(secondary)),
                                      Run(() => AtomicSafetyHandle.CheckReadAndThrowNoEarlyOut(handle)) };
                    AtomicSafetyHandle.EnforceAllBufferJobsHaveCompletedAndRelease(handle);
                    seen[2] += "," + Run(() => AtomicSafetyHandle.CheckWriteAndThrowNoEarlyOut(handle));
                    return seen;
                }, "returned", kDeallocated, "returned," + kDeallocated),
            };
        }

        static KeyValuePair<string, string[]> Row(string name, Func<string[]> run, params string[] expected)
        {
            string[] seen;
            try
            {
                seen = run();
            }
            catch (Exception exception)
            {
                seen = new string[] { exception.GetType().FullName + "|" + exception.Message };
            }
            string got = string.Join(" / ", seen);
            string want = string.Join(" / ", expected);
            return new KeyValuePair<string, string[]>(name, got == want ? null : new string[] { want, got });
        }

        public static string Check()
        {
            List<string> failures = new List<string>();
            foreach (KeyValuePair<string, string[]> row in Rows())
                if (row.Value != null)
                    failures.Add(row.Key + ": expected \"" + row.Value[0] + "\", got \"" + row.Value[1] + "\"");
            return string.Join("\n", failures.ToArray());
        }

        // Releases one handle twice; the second release logs.
        public static void ReleaseTwice()
        {
            AtomicSafetyHandle handle = AtomicSafetyHandle.Create();
            AtomicSafetyHandle.Release(handle);
            AtomicSafetyHandle.Release(handle);
        }

        // Jobs check handles on threads of their own: the checks pass or
        // raise there as on the main thread; Create and Release refuse.
        // The handles are made and released on the main thread, around the
        // joined worker.
        public static string FromWorkerThread()
        {
            AtomicSafetyHandle live = AtomicSafetyHandle.Create();
            AtomicSafetyHandle gone = AtomicSafetyHandle.Create();
            AtomicSafetyHandle.Release(gone);
            string[] seen = new string[5];
            BindingRows.RunOnWorker(() => {
                seen[0] = Run(() => AtomicSafetyHandle.CheckReadAndThrowNoEarlyOut(live));
                seen[1] = Run(() => AtomicSafetyHandle.CheckWriteAndThrowNoEarlyOut(gone));
                seen[2] = Run(() => AtomicSafetyHandle.CheckWriteAndThrowNoEarlyOut(live));
                seen[3] = Run(() => AtomicSafetyHandle.Create());
                seen[4] = Run(() => AtomicSafetyHandle.Release(live));
            });
            AtomicSafetyHandle.Release(live);
            return string.Join("\n", seen);
        }
    }
}
