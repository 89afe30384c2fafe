using KavexEngine;

namespace KavexNativeTests
{
    // What a script sees of a text asset the engine hands it, and a text
    // asset a script creates.
    public static class TextAssetReader
    {
        public static string Text(TextAsset asset)
        {
            return asset.text;
        }

        public static byte[] Bytes(TextAsset asset)
        {
            return asset.bytes;
        }

        // The text read on a thread of the script's own.
        public static string TextOnWorker(TextAsset asset)
        {
            return BindingRows.OnWorker(() => asset.text);
        }

        public static TextAsset CreateEmpty()
        {
            return new TextAsset();
        }
    }
}
