using System;
using System.Collections;
using KavexEngine;

namespace KavexNativeTests
{
    // Coroutines for every kind of wait. Each records its steps, so a test
    // that starts one by name and runs frames sees when it resumed. The
    // public void methods drive the script-side starts and stops.
    public class CoroutineRunner : MonoBehaviour
    {
        IEnumerator m_Endless;
        Coroutine m_EndlessCoroutine;
        Coroutine m_Shared;

        // Waits for an engine operation that the test hands over.
        IEnumerator WaitForOperation(AsyncOperation operation)
        {
            CallLog.Add(this, "WaitForOperation begin");
            yield return operation;
            CallLog.Add(this, "WaitForOperation end");
        }

        IEnumerator YieldNull()
        {
            CallLog.Add(this, "YieldNull 1");
            yield return null;
            CallLog.Add(this, "YieldNull 2");
            yield return null;
            CallLog.Add(this, "YieldNull 3");
        }

        // Started by name with a boxed float as its argument.
        IEnumerator WaitSeconds(float seconds)
        {
            CallLog.Add(this, "WaitSeconds begin");
            yield return new WaitForSeconds(seconds);
            CallLog.Add(this, "WaitSeconds end");
        }

        IEnumerator WaitHalfASecond()
        {
            CallLog.Add(this, "WaitHalfASecond begin");
            yield return new WaitForSeconds(0.5f);
            CallLog.Add(this, "WaitHalfASecond end");
        }

        IEnumerator WaitZeroSeconds()
        {
            CallLog.Add(this, "WaitZeroSeconds begin");
            yield return new WaitForSeconds(0);
            CallLog.Add(this, "WaitZeroSeconds end");
        }

        IEnumerator WaitNaNSeconds()
        {
            yield return new WaitForSeconds(float.NaN);
            CallLog.Add(this, "WaitNaNSeconds end");
        }

        IEnumerator WaitFixedUpdate()
        {
            CallLog.Add(this, "WaitFixedUpdate begin");
            yield return new WaitForFixedUpdate();
            CallLog.Add(this, "WaitFixedUpdate end");
        }

        IEnumerator WaitEndOfFrame()
        {
            CallLog.Add(this, "WaitEndOfFrame begin");
            yield return new WaitForEndOfFrame();
            CallLog.Add(this, "WaitEndOfFrame end");
        }

        IEnumerator YieldBoxedInt()
        {
            yield return 5;
            CallLog.Add(this, "YieldBoxedInt end");
        }

        IEnumerator WaitCustom()
        {
            yield return new FrameCountdown(2);
            CallLog.Add(this, "WaitCustom end");
        }

        IEnumerator FinishAtOnce()
        {
            CallLog.Add(this, "FinishAtOnce");
            yield break;
        }

        // Yields an enumerator: a nested coroutine that this one waits for.
        IEnumerator Outer()
        {
            CallLog.Add(this, "Outer begin");
            yield return Inner();
            CallLog.Add(this, "Outer end");
        }

        IEnumerator Inner()
        {
            CallLog.Add(this, "Inner begin");
            yield return null;
            CallLog.Add(this, "Inner end");
        }

        // A nested coroutine whose first step throws: the outer one never
        // resumes.
        IEnumerator OuterOfThrowingInner()
        {
            CallLog.Add(this, "OuterOfThrowingInner begin");
            yield return ThrowAtOnce();
            CallLog.Add(this, "OuterOfThrowingInner end");
        }

        IEnumerator ThrowAtOnce()
        {
            throw new InvalidOperationException("ThrowAtOnce failed");
#pragma warning disable 162
            yield break;
#pragma warning restore 162
        }

        IEnumerator ThrowAfterYield()
        {
            CallLog.Add(this, "ThrowAfterYield begin");
            yield return null;
            throw new InvalidOperationException("ThrowAfterYield failed");
        }

        // Yields the Coroutine object of another coroutine.
        IEnumerator WaitForCoroutine()
        {
            yield return StartCoroutine(Inner());
            CallLog.Add(this, "WaitForCoroutine end");
        }

        // Yields a Coroutine that finished two frames before: resumes at once.
        IEnumerator WaitForFinishedCoroutine()
        {
            Coroutine inner = StartCoroutine(Inner());
            yield return null;
            yield return null;
            CallLog.Add(this, "WaitForFinishedCoroutine waits");
            yield return inner;
            CallLog.Add(this, "WaitForFinishedCoroutine end");
        }

        // Runs until stopped, one step a frame.
        IEnumerator Endless()
        {
            for (int step = 1;; ++step)
            {
                CallLog.Add(this, "Endless " + step);
                yield return null;
            }
        }

        // Two coroutines yielding the same Coroutine: the second is refused.
        public void StartTwoWaitersOnOne()
        {
            m_Shared = StartCoroutine(Inner());
            StartCoroutine(WaitForShared("first"));
            StartCoroutine(WaitForShared("second"));
        }

        IEnumerator WaitForShared(string waiter)
        {
            yield return m_Shared;
            CallLog.Add(this, "WaitForShared " + waiter);
        }

        public void StartEndlessFromEnumerator()
        {
            m_Endless = Endless();
            m_EndlessCoroutine = StartCoroutine(m_Endless);
        }

        public void StartEndlessByName()
        {
            m_EndlessCoroutine = StartCoroutine("Endless");
        }

        public void StopEndlessByEnumerator()
        {
            StopCoroutine(m_Endless);
        }

        public void StopEndlessByCoroutine()
        {
            StopCoroutine(m_EndlessCoroutine);
        }

        public void StopEndlessByName()
        {
            StopCoroutine("Endless");
        }

        public void StopEverything()
        {
            StopAllCoroutines();
        }

        // The script-side starts and stops on a behaviour made with `new`,
        // which has no native script component: what each raises.
        public static string RefusalsOnUnboundBehaviour()
        {
            CoroutineRunner unbound = new CoroutineRunner();
            return Refusal(() => unbound.StartCoroutine(unbound.Endless())) + " | " +
                   Refusal(() => unbound.StartCoroutine("Endless", null)) + " | " +
                   Refusal(() => unbound.StopCoroutine(unbound.Endless())) + " | " +
                   Refusal(() => unbound.StopCoroutine((Coroutine)null));
        }

        static string Refusal(Action action)
        {
            try
            {
                action();
            }
            catch (Exception exception)
            {
                return exception.GetType().Name + ": " + exception.Message;
            }
            return "none";
        }
    }

    // A script-made wait that keeps waiting for a number of steps.
    public class FrameCountdown : CustomYieldInstruction
    {
        int m_Remaining;

        public FrameCountdown(int frames)
        {
            m_Remaining = frames;
        }

        public override bool keepWaiting
        {
            get { return m_Remaining-- > 0; }
        }
    }
}
