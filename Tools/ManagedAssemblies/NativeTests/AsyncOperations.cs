using System;
using KavexEngine;

namespace KavexNativeTests
{
    // AsyncOperation's calls over an operation the engine made (done, at
    // half progress, priority 0) and one without its native operation.
    public static class AsyncOperationCases
    {
        const string MainThreadOnly = " can only be called from the main thread.\nConstructors and field initializers will be executed from the loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead move initialization code to the Awake or Start function.";

        public static string Run(AsyncOperation operation)
        {
            BindingTable t = new BindingTable();
            AsyncOperation empty = new AsyncOperation();
            t.Expect("isDone", "true", () => operation.isDone);
            t.Expect("progress", "0.5", () => operation.progress);
            t.Expect("priority", "3", () => { operation.priority = 3; return operation.priority; });
            t.Expect("negative priority is taken as 0", "0", () => { operation.priority = -5; return operation.priority; });
            t.Expect("allowSceneActivation of byte 2", "true", () => { operation.allowSceneActivation = BindingTable.BoolOfByteTwo(); return operation.allowSceneActivation; });
            t.Expect("allowSceneActivation cleared", "false", () => { operation.allowSceneActivation = false; return operation.allowSceneActivation; });
            t.ExpectOnWorker("isDone on a worker", "KavexException: get_isDone" + MainThreadOnly, () => operation.isDone);
            t.Expect("isDone without operation", "NullReferenceException: GetRef", () => empty.isDone);
            t.Expect("progress without operation", "NullReferenceException: GetRef", () => empty.progress);
            t.Expect("priority without operation", "NullReferenceException: GetRef", () => empty.priority);
            t.Expect("negative priority without operation", "NullReferenceException: GetRef", () => { empty.priority = -1; });
            t.Expect("allowSceneActivation without operation", "NullReferenceException: GetRef", () => empty.allowSceneActivation);
            t.Expect("InternalDestroy without operation", "null", () => BindingTable.CallHidden(typeof(AsyncOperation), "InternalDestroy", empty));
            return t.Mismatches;
        }

        // Two releases of one managed operation, as Dispose-like code and
        // the finalizer may both make; then a read of the released object.
        public static string ReleaseTwice(AsyncOperation operation)
        {
            BindingTable t = new BindingTable();
            t.Expect("first release", "null", () => BindingTable.CallHidden(typeof(AsyncOperation), "InternalDestroy", operation));
            t.Expect("second release", "null", () => BindingTable.CallHidden(typeof(AsyncOperation), "InternalDestroy", operation));
            t.Expect("isDone after the release", "NullReferenceException: GetRef", () => operation.isDone);
            GC.SuppressFinalize(operation);
            return t.Mismatches;
        }

        // A managed operation owning `operation`, made on a thread that
        // ends, so that nothing refers to it afterwards.
        public static void OwnOnAWorker(IntPtr operation)
        {
            System.Reflection.FieldInfo field = typeof(AsyncOperation).GetField("m_Ptr", System.Reflection.BindingFlags.NonPublic | System.Reflection.BindingFlags.Instance);
            System.Threading.Thread worker = new System.Threading.Thread(() => field.SetValue(new AsyncOperation(), operation));
            worker.Start();
            worker.Join();
        }

        // Blocks until the finalizers of collected objects have run.
        public static void WaitForPendingFinalizers()
        {
            GC.WaitForPendingFinalizers();
        }

        // The managed object is a view without a reference of its own.
        public static void SuppressFinalize(object managed)
        {
            GC.SuppressFinalize(managed);
        }
    }
}
