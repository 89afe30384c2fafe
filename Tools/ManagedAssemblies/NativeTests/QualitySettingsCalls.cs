using System;
using KavexEngine;

namespace KavexNativeTests
{
    // QualitySettings' calls against the fresh default manager the native
    // test put in place: six levels, "Ultra" (5) current. The rows run in
    // order and build on each other.
    public static class QualitySettingsCalls
    {
        // What the demo prints of the quality levels.
        public static string Current()
        {
            string[] names = QualitySettings.names;
            return "quality " + names[QualitySettings.GetQualityLevel()] + " of " + names.Length;
        }

        static string Splits()
        {
            Vector3 splits = QualitySettings.shadowCascade4Split;
            return splits.x + " " + splits.y + " " + splits.z;
        }

        public static string Run()
        {
            object[][] rows = {
                new object[] { "names", (Func<object>)(() => string.Join(",", QualitySettings.names)), "Very Low,Low,Medium,High,Very High,Ultra" },
                new object[] { "current", (Func<object>)(() => Current()), "quality Ultra of 6" },
                new object[] { "Ultra's values", (Func<object>)(() => QualitySettings.pixelLightCount + " " + QualitySettings.shadows + " " + QualitySettings.shadowResolution + " " + QualitySettings.shadowProjection + " " + QualitySettings.shadowCascades + " " + QualitySettings.shadowDistance + " " + QualitySettings.antiAliasing + " " + QualitySettings.vSyncCount + " " + QualitySettings.blendWeights + " " + QualitySettings.anisotropicFiltering + " " + QualitySettings.particleRaycastBudget + " " + QualitySettings.lodBias), "4 All High StableFit 4 150 2 1 FourBones ForceEnable 4096 2" },
                new object[] { "shadowCascades = 3", (Func<object>)(() => { QualitySettings.shadowCascades = 3; return QualitySettings.shadowCascades; }), "2" },
                new object[] { "shadowCascades = 0", (Func<object>)(() => { QualitySettings.shadowCascades = 0; return QualitySettings.shadowCascades; }), "1" },
                new object[] { "shadowCascades = 9", (Func<object>)(() => { QualitySettings.shadowCascades = 9; return QualitySettings.shadowCascades; }), "4" },
                new object[] { "shadows = 7", (Func<object>)(() => { QualitySettings.shadows = (ShadowQuality)7; return QualitySettings.shadows; }), "All" },
                new object[] { "shadowResolution = -1", (Func<object>)(() => { QualitySettings.shadowResolution = (ShadowResolution)(-1); return QualitySettings.shadowResolution; }), "Low" },
                new object[] { "shadowProjection = 5", (Func<object>)(() => { QualitySettings.shadowProjection = (ShadowProjection)5; return QualitySettings.shadowProjection; }), "StableFit" },
                new object[] { "shadowDistance = -1", (Func<object>)(() => { QualitySettings.shadowDistance = -1; return QualitySettings.shadowDistance; }), "0" },
                new object[] { "shadowNearPlaneOffset = 2.5", (Func<object>)(() => { QualitySettings.shadowNearPlaneOffset = 2.5f; return QualitySettings.shadowNearPlaneOffset; }), "2.5" },
                new object[] { "shadowCascade2Split = 2", (Func<object>)(() => { QualitySettings.shadowCascade2Split = 2; return QualitySettings.shadowCascade2Split; }), "1" },
                new object[] { "shadowCascade4Split = (-1, 0.5, 2)", (Func<object>)(() => { QualitySettings.shadowCascade4Split = new Vector3(-1, 0.5f, 2); return Splits(); }), "0 0.5 1" },
                new object[] { "shadowmaskMode = 3", (Func<object>)(() => { QualitySettings.shadowmaskMode = (ShadowmaskMode)3; return QualitySettings.shadowmaskMode; }), "DistanceShadowmask" },
                new object[] { "masterTextureLimit = 12", (Func<object>)(() => { QualitySettings.masterTextureLimit = 12; return QualitySettings.masterTextureLimit; }), "10" },
                new object[] { "anisotropicFiltering = Enable", (Func<object>)(() => { QualitySettings.anisotropicFiltering = AnisotropicFiltering.Enable; return QualitySettings.anisotropicFiltering; }), "Enable" },
                new object[] { "lodBias = 0", (Func<object>)(() => { QualitySettings.lodBias = 0; return QualitySettings.lodBias; }), "0.01" },
                new object[] { "maximumLODLevel = 9", (Func<object>)(() => { QualitySettings.maximumLODLevel = 9; return QualitySettings.maximumLODLevel; }), "7" },
                new object[] { "particleRaycastBudget = -3 (stored)", (Func<object>)(() => { QualitySettings.particleRaycastBudget = -3; return QualitySettings.particleRaycastBudget; }), "-3" },
                new object[] { "blendWeights = 3", (Func<object>)(() => { QualitySettings.blendWeights = (BlendWeights)3; return QualitySettings.blendWeights; }), "TwoBones" },
                new object[] { "antiAliasing = 3", (Func<object>)(() => { QualitySettings.antiAliasing = 3; return QualitySettings.antiAliasing; }), "2" },
                new object[] { "vSyncCount = 3", (Func<object>)(() => { QualitySettings.vSyncCount = 3; return QualitySettings.vSyncCount; }), "2" },
                new object[] { "pixelLightCount = -2 (stored)", (Func<object>)(() => { QualitySettings.pixelLightCount = -2; return QualitySettings.pixelLightCount; }), "-2" },
                new object[] { "softParticles = false", (Func<object>)(() => { QualitySettings.softParticles = false; return QualitySettings.softParticles + " " + QualitySettings.softVegetation; }), "False True" },
                new object[] { "softParticles = byte 2", (Func<object>)(() => { QualitySettings.softParticles = BindingRows.BoolOfByte(2); return QualitySettings.softParticles; }), "True" },
                new object[] { "softVegetation, probes, billboards = false", (Func<object>)(() => { QualitySettings.softVegetation = false; QualitySettings.realtimeReflectionProbes = false; QualitySettings.billboardsFaceCameraPosition = false; return QualitySettings.softVegetation + " " + QualitySettings.realtimeReflectionProbes + " " + QualitySettings.billboardsFaceCameraPosition; }), "False False False" },
                new object[] { "asyncUploadTimeSlice = 0, 100", (Func<object>)(() => { QualitySettings.asyncUploadTimeSlice = 0; int low = QualitySettings.asyncUploadTimeSlice; QualitySettings.asyncUploadTimeSlice = 100; return low + " " + QualitySettings.asyncUploadTimeSlice; }), "1 33" },
                new object[] { "asyncUploadBufferSize = 1, 1000", (Func<object>)(() => { QualitySettings.asyncUploadBufferSize = 1; int low = QualitySettings.asyncUploadBufferSize; QualitySettings.asyncUploadBufferSize = 1000; return low + " " + QualitySettings.asyncUploadBufferSize; }), "2 512" },
                new object[] { "resolutionScalingFixedDPIFactor = 20", (Func<object>)(() => { QualitySettings.resolutionScalingFixedDPIFactor = 20; return QualitySettings.resolutionScalingFixedDPIFactor; }), "10" },
                new object[] { "maxQueuedFrames = 20", (Func<object>)(() => { QualitySettings.maxQueuedFrames = 20; return QualitySettings.maxQueuedFrames; }), "10" },
                new object[] { "maxQueuedFrames = -7", (Func<object>)(() => { QualitySettings.maxQueuedFrames = -7; return QualitySettings.maxQueuedFrames; }), "-1" },
                // Another level reports its own values; the old level keeps
                // what was set on it.
                new object[] { "SetQualityLevel(3) reads High", (Func<object>)(() => { QualitySettings.SetQualityLevel(3, false); return QualitySettings.GetQualityLevel() + " " + QualitySettings.pixelLightCount + " " + QualitySettings.shadowCascades + " " + QualitySettings.antiAliasing + " " + QualitySettings.softParticles + " " + QualitySettings.maxQueuedFrames; }), "3 2 2 0 False -1" },
                new object[] { "back at Ultra", (Func<object>)(() => { QualitySettings.SetQualityLevel(5); return QualitySettings.pixelLightCount + " " + QualitySettings.shadowCascades + " " + QualitySettings.masterTextureLimit; }), "-2 4 10" },
                new object[] { "IncreaseLevel at the top", (Func<object>)(() => { QualitySettings.IncreaseLevel(); return QualitySettings.GetQualityLevel(); }), "5" },
                new object[] { "DecreaseLevel", (Func<object>)(() => { QualitySettings.DecreaseLevel(true); return QualitySettings.GetQualityLevel(); }), "4" },
                new object[] { "SetQualityLevel(-5)", (Func<object>)(() => { QualitySettings.SetQualityLevel(-5, false); return QualitySettings.GetQualityLevel(); }), "0" },
                new object[] { "DecreaseLevel at the bottom", (Func<object>)(() => { QualitySettings.DecreaseLevel(); return Current(); }), "quality Very Low of 6" },
                new object[] { "IncreaseLevel", (Func<object>)(() => { QualitySettings.IncreaseLevel(false); return QualitySettings.GetQualityLevel(); }), "1" },
                new object[] { "SetQualityLevel(100)", (Func<object>)(() => { QualitySettings.SetQualityLevel(100, false); return QualitySettings.GetQualityLevel(); }), "5" },
                new object[] { "colour spaces agree", (Func<object>)(() => QualitySettings.desiredColorSpace == QualitySettings.activeColorSpace), "True" },
            };
            return BindingRows.Run(rows);
        }

        public static void SetQualityLevel(int index, bool applyExpensiveChanges)
        {
            QualitySettings.SetQualityLevel(index, applyExpensiveChanges);
        }

        public static int ColorSpaces()
        {
            return (int)QualitySettings.desiredColorSpace * 10 + (int)QualitySettings.activeColorSpace;
        }

        // One of each call shape on a worker: a getter, a setter, an
        // out-reference, a method with arguments, a device value.
        public static string WorkerCalls()
        {
            return BindingRows.OnWorker(() => QualitySettings.names.Length) + ";"
                + BindingRows.OnWorker(() => BindingRows.Done(() => QualitySettings.shadowCascades = 2)) + ";"
                + BindingRows.OnWorker(() => QualitySettings.shadowCascade4Split) + ";"
                + BindingRows.OnWorker(() => BindingRows.Done(() => QualitySettings.SetQualityLevel(0, true))) + ";"
                + BindingRows.OnWorker(() => QualitySettings.maxQueuedFrames);
        }
    }
}
