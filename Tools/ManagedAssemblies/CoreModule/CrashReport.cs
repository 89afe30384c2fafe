using System;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // The crash reports the player stored; this player stores none. The
    // calls may be made from any thread.
    public sealed partial class CrashReport
    {
        public static CrashReport[] reports
        {
            get
            {
                string[] ids = GetReports();
                return new CrashReport[ids.Length];
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] GetReports();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string GetReportData(string id, out double secondsSinceEpoch);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RemoveReport(string id);
    }
}
