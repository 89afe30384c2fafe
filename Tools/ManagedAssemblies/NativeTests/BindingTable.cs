using System;
using System.Collections;
using System.Globalization;
using System.Text;
using System.Threading;
using KavexEngine;

namespace KavexNativeTests
{
    // A table of binding cases: each runs a call and compares what came back
    // (a value, or the exception as "Type: message") with the expected text.
    // Mismatches answers one line per case that differed, empty when all
    // agreed.
    public sealed class BindingTable
    {
        readonly StringBuilder m_Mismatches = new StringBuilder();

        public string Mismatches
        {
            get { return m_Mismatches.ToString(); }
        }

        public void Expect(string call, string expected, Func<object> run)
        {
            Compare(call, expected, Outcome(run));
        }

        public void Expect(string call, string expected, Action run)
        {
            Compare(call, expected, Outcome(() => { run(); return "done"; }));
        }

        // The same call on a thread of its own, which ends before this
        // returns.
        public void ExpectOnWorker(string call, string expected, Func<object> run)
        {
            string outcome = null;
            BindingRows.RunOnWorker(() => outcome = Outcome(run));
            Compare(call, expected, outcome);
        }

        void Compare(string call, string expected, string outcome)
        {
            if (outcome != expected)
                m_Mismatches.Append(call).Append(": expected <").Append(expected).Append("> got <").Append(outcome)
                    .Append(">\n");
        }

        static string Outcome(Func<object> run)
        {
            try
            {
                return Describe(run());
            }
            catch (Exception exception)
            {
                // A call made through reflection arrives wrapped.
                while (exception is System.Reflection.TargetInvocationException && exception.InnerException != null)
                    exception = exception.InnerException;
                return exception.GetType().Name + ": " + exception.Message;
            }
        }

        // A non-public member of an engine class, called through reflection.
        public static object CallHidden(Type type, string name, object target, params object[] arguments)
        {
            const System.Reflection.BindingFlags flags = System.Reflection.BindingFlags.NonPublic |
                                                         System.Reflection.BindingFlags.Public |
                                                         System.Reflection.BindingFlags.Static |
                                                         System.Reflection.BindingFlags.Instance;
            foreach (System.Reflection.MethodInfo method in type.GetMethods(flags))
                if (method.Name == name && method.GetParameters().Length == arguments.Length)
                    return method.Invoke(target, arguments);
            throw new MissingMethodException(type.Name, name);
        }

        // null (also a destroyed object), an engine object by its name,
        // vectors to one decimal, arrays as [a, b], the rest invariantly.
        public static string Describe(object value)
        {
            if (value == null)
                return "null";
            KavexEngine.Object engineObject = value as KavexEngine.Object;
            if (!ReferenceEquals(engineObject, null))
                return engineObject == null ? "null" : engineObject.name;
            if (value is bool)
                return (bool)value ? "true" : "false";
            if (value is Vector3)
            {
                Vector3 v = (Vector3)value;
                return "(" + Decimal(v.x) + ", " + Decimal(v.y) + ", " + Decimal(v.z) + ")";
            }
            if (value is Quaternion)
            {
                Quaternion q = (Quaternion)value;
                return "(" + Decimal(q.x) + ", " + Decimal(q.y) + ", " + Decimal(q.z) + ", " + Decimal(q.w) + ")";
            }
            if (value is string)
                return (string)value;
            IEnumerable items = value as IEnumerable;
            if (items != null)
            {
                StringBuilder text = new StringBuilder("[");
                foreach (object item in items)
                    text.Append(text.Length > 1 ? ", " : "").Append(Describe(item));
                return text.Append("]").ToString();
            }
            return Convert.ToString(value, CultureInfo.InvariantCulture);
        }

        // One decimal, without a sign on a value that rounds to zero.
        public static string Decimal(float value)
        {
            double rounded = Math.Round(value, 1);
            if (rounded == 0.0)
                rounded = 0.0;
            return rounded.ToString("0.0", CultureInfo.InvariantCulture);
        }

        // A script boolean whose byte is 2: any byte but 0 is true.
        public static unsafe bool BoolOfByteTwo()
        {
            byte two = 2;
            return *(bool*)&two;
        }
    }
}
