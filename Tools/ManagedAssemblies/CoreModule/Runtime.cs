using System;
using System.Collections.Generic;
using System.Threading;

namespace KavexEngine
{
    // Run by the engine once the engine assemblies are loaded, before any
    // game assembly. The class libraries need nothing set up yet.
    static class ClassLibraryInitializer
    {
        static void Init()
        {
        }
    }

    // The exception the engine raises into scripts for its own errors.
    public class KavexException : Exception
    {
        public KavexException()
            : base("A Kavex engine error occurred.")
        {
        }

        public KavexException(string message)
            : base(message)
        {
        }

        public KavexException(string message, Exception innerException)
            : base(message, innerException)
        {
        }
    }

    // The main thread's synchronization context: work posted from any thread
    // runs on the main thread when the player loop calls ExecuteTasks, so
    // that continuations of awaited tasks come back to the main thread.
    sealed class KavexSynchronizationContext : SynchronizationContext
    {
        struct WorkRequest
        {
            public SendOrPostCallback callback;
            public object state;
            public ManualResetEvent done;
        }

        static KavexSynchronizationContext s_MainThreadContext;

        readonly int m_MainThreadID;
        readonly List<WorkRequest> m_Queue = new List<WorkRequest>();

        KavexSynchronizationContext(int mainThreadID)
        {
            m_MainThreadID = mainThreadID;
        }

        // Called by the engine on the main thread after every assembly load.
        static void InitializeSynchronizationContext()
        {
            s_MainThreadContext = new KavexSynchronizationContext(Thread.CurrentThread.ManagedThreadId);
            SetSynchronizationContext(s_MainThreadContext);
        }

        // Called by the player loop on the main thread once a frame.
        static void ExecuteTasks()
        {
            if (s_MainThreadContext != null)
                s_MainThreadContext.Execute();
        }

        public override void Post(SendOrPostCallback callback, object state)
        {
            Enqueue(new WorkRequest { callback = callback, state = state });
        }

        // On the main thread the work runs at once (waiting for the next
        // ExecuteTasks would never end); elsewhere the caller waits until the
        // main thread has run it.
        public override void Send(SendOrPostCallback callback, object state)
        {
            if (Thread.CurrentThread.ManagedThreadId == m_MainThreadID)
            {
                callback(state);
                return;
            }
            using (ManualResetEvent done = new ManualResetEvent(false))
            {
                Enqueue(new WorkRequest { callback = callback, state = state, done = done });
                done.WaitOne();
            }
        }

        public override SynchronizationContext CreateCopy()
        {
            return this;
        }

        void Enqueue(WorkRequest request)
        {
            lock (m_Queue)
                m_Queue.Add(request);
        }

        // Runs what was queued when the call began; work queued meanwhile
        // waits for the next call, so a task that posts itself again cannot
        // hold the frame. A failing callback is logged and the rest still run.
        void Execute()
        {
            WorkRequest[] running;
            lock (m_Queue)
            {
                if (m_Queue.Count == 0)
                    return;
                running = m_Queue.ToArray();
                m_Queue.Clear();
            }
            foreach (WorkRequest request in running)
            {
                try
                {
                    request.callback(request.state);
                }
                catch (Exception exception)
                {
                    Debug.LogException(exception);
                }
                finally
                {
                    if (request.done != null)
                        request.done.Set();
                }
            }
        }
    }
}
