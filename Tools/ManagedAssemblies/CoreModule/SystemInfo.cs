using System;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    public enum BatteryStatus
    {
        Unknown = 0,
        Charging = 1,
        Discharging = 2,
        NotCharging = 3,
        Full = 4
    }

    public enum OperatingSystemFamily
    {
        Other = 0,
        MacOSX = 1,
        Windows = 2,
        Linux = 3
    }

    public enum DeviceType
    {
        Unknown = 0,
        Handheld = 1,
        Console = 2,
        Desktop = 3
    }

    public enum NPOTSupport
    {
        None = 0,
        Restricted = 1,
        Full = 2
    }

    [Flags]
    public enum CopyTextureSupport
    {
        None = 0,
        Basic = 1,
        Copy3D = 2,
        DifferentTypes = 4,
        TextureToRT = 8,
        RTToTexture = 16
    }

    // The renderer of the graphics device, as the device reports it.
    public enum GraphicsDeviceType
    {
        OpenGL2 = 0,
        Direct3D9 = 1,
        Direct3D11 = 2,
        Null = 4,
        OpenGLES2 = 8,
        OpenGLES3 = 11,
        Metal = 16,
        OpenGLCore = 17
    }

    // Facts about the machine, the operating system and the graphics device.
    public sealed partial class SystemInfo
    {
        public static extern float batteryLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern BatteryStatus batteryStatus { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string operatingSystem { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern OperatingSystemFamily operatingSystemFamily { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string processorType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int processorFrequency { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int processorCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int systemMemorySize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int graphicsMemorySize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string graphicsDeviceName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string graphicsDeviceVendor { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int graphicsDeviceID { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int graphicsDeviceVendorID { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern GraphicsDeviceType graphicsDeviceType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool graphicsUVStartsAtTop { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string graphicsDeviceVersion { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int graphicsShaderLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool graphicsMultiThreaded { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsShadows { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsRawShadowDepthSampling { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsRenderTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsMotionVectors { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsRenderToCubemap { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsImageEffects { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supports3DTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supports2DArrayTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supports3DRenderTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsCubemapArrayTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern CopyTextureSupport copyTextureSupport { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsComputeShaders { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsInstancing { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsSparseTextures { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int supportedRenderTargetCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool usesReversedZBuffer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int supportsStencil { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // A render texture format of 0 to 25 and a texture format of 1 to 63
        // are answered; any other number raises an ArgumentException.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsRenderTextureFormat(RenderTextureFormat format);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool SupportsTextureFormat(TextureFormat format);

        public static extern NPOTSupport npotSupport { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string deviceUniqueIdentifier { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string deviceName { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern string deviceModel { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsAccelerometer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsGyroscope { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsLocationService { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsVibration { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool supportsAudio { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern DeviceType deviceType { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int maxTextureSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int maxCubemapSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int maxRenderTextureSize { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
