namespace KavexNativeTests
{
    // Callbacks of the advertising-identifier request: the handler calls
    // their Invoke with the identifier, the tracking flag and the error.
    public class AdsIdRecorder
    {
        public void Invoke(string advertisingId, bool trackingEnabled, string errorMessage)
        {
            CallLog.Add(this, "Invoke " + advertisingId + "|" + (trackingEnabled ? "on" : "off") + "|" + errorMessage);
        }
    }

    public class AdsIdThrower
    {
        public void Invoke(string advertisingId, bool trackingEnabled, string errorMessage)
        {
            CallLog.Add(this, "Invoke");
            throw new System.InvalidOperationException("ads id callback failed");
        }
    }
}
