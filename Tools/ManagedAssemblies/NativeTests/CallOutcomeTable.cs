using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;

namespace KavexNativeTests
{
    // A table of calls and the outcome each should have: "=" and the result
    // as text ("=null" for null, "=True" for true), or "!" and the full name
    // of the exception the call raised, a '|' and its message (for an
    // ArgumentNullException its parameter name). Failures() names every row
    // whose outcome differs; the native test checks it is empty.
    public sealed class CallOutcomeTable
    {
        readonly StringBuilder m_Failures = new StringBuilder();

        public static string Outcome(Func<object> call)
        {
            try
            {
                object result = call();
                return "=" + (result == null ? "null" : result.ToString());
            }
            catch (TargetInvocationException wrapped)
            {
                return Describe(wrapped.InnerException);
            }
            catch (Exception exception)
            {
                return Describe(exception);
            }
        }

        static string Describe(Exception exception)
        {
            ArgumentNullException argumentNull = exception as ArgumentNullException;
            return "!" + exception.GetType().FullName + "|" +
                   (argumentNull != null ? argumentNull.ParamName : exception.Message);
        }

        public void Row(string name, Func<object> call, string expected)
        {
            string outcome = Outcome(call);
            if (outcome != expected)
                m_Failures.Append(name).Append(": expected ").Append(expected).Append(", got ").Append(outcome).Append('\n');
        }

        // The outcome begins with `expectedStart` (long messages).
        public void RowStartingWith(string name, Func<object> call, string expectedStart)
        {
            string outcome = Outcome(call);
            if (!outcome.StartsWith(expectedStart, StringComparison.Ordinal))
                m_Failures.Append(name).Append(": expected ").Append(expectedStart).Append("..., got ").Append(outcome).Append('\n');
        }

        public void Fail(string text)
        {
            m_Failures.Append(text).Append('\n');
        }

        public string Failures()
        {
            return m_Failures.ToString();
        }

        // Every internal call of `type`, called with default arguments off
        // the main thread's permission (the native test clears it): each must
        // raise KavexException "<member> can only be called from the main
        // thread." and nothing else; the members named in `threadSafe` must
        // go through instead. Answers the number of calls made.
        public int AllRefusedOffTheMainThread(Type type, params string[] threadSafe)
        {
            int calls = 0;
            const BindingFlags flags = BindingFlags.Static | BindingFlags.Public | BindingFlags.NonPublic;
            foreach (MethodInfo method in type.GetMethods(flags))
            {
                if ((method.GetMethodImplementationFlags() & MethodImplAttributes.InternalCall) == 0)
                    continue;
                ParameterInfo[] parameters = method.GetParameters();
                object[] arguments = new object[parameters.Length];
                for (int i = 0; i < parameters.Length; ++i)
                {
                    Type parameterType = parameters[i].ParameterType;
                    if (parameterType.IsByRef)
                        parameterType = parameterType.GetElementType();
                    arguments[i] = parameterType.IsValueType ? Activator.CreateInstance(parameterType) : null;
                }
                string member = method.Name;
                ++calls;
                if (Array.IndexOf(threadSafe, member) >= 0)
                {
                    string outcome = Outcome(() => method.Invoke(null, arguments));
                    if (!outcome.StartsWith("=", StringComparison.Ordinal))
                        Fail(type.Name + "." + member + ": thread-safe, but got " + outcome);
                    continue;
                }
                RowStartingWith(type.Name + "." + member, () => method.Invoke(null, arguments),
                                "!KavexEngine.KavexException|" + member + " can only be called from the main thread.");
            }
            return calls;
        }
    }
}
