using System;
using KavexEngine;

namespace KavexNativeTests
{
    // CrashReport's calls, on the main thread and on a worker: the list is
    // empty and never null, and nothing can be read or removed.
    public static class CrashReportCalls
    {
        static object[][] Rows()
        {
            return new object[][] {
                new object[] { "GetReports", (Func<object>)(() => CrashReport.GetReports().Length), "0" },
                new object[] { "reports", (Func<object>)(() => CrashReport.reports.Length), "0" },
                new object[] { "GetReportData", (Func<object>)(() => { double t = 5; string data = CrashReport.GetReportData("id", out t); return (data == null ? "null" : data) + " " + t; }), "null 0" },
                new object[] { "GetReportData(null)", (Func<object>)(() => { double t = 5; return CrashReport.GetReportData(null, out t) == null && t == 0; }), "True" },
                new object[] { "RemoveReport", (Func<object>)(() => CrashReport.RemoveReport("id")), "False" },
            };
        }

        public static string Run()
        {
            return BindingRows.Run(Rows());
        }

        public static string RunOnWorker()
        {
            return BindingRows.OnWorker(() => Run());
        }
    }
}
