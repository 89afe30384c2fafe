using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace KavexEngine
{
    // Polyline simplification within a tolerance: the kept points' indices,
    // ascending, or the kept points themselves, written into the result
    // list (whose array is reused when it is long enough). A null list
    // raises a NullReferenceException. Main thread only.
    public sealed partial class LineUtility
    {
        public static void Simplify(List<Vector3> points, float tolerance, List<int> pointsToKeep)
        {
            GeneratePointsToKeep3D(points, tolerance, pointsToKeep);
        }

        public static void Simplify(List<Vector3> points, float tolerance, List<Vector3> simplifiedPoints)
        {
            GenerateSimplifiedPoints3D(points, tolerance, simplifiedPoints);
        }

        public static void Simplify(List<Vector2> points, float tolerance, List<int> pointsToKeep)
        {
            GeneratePointsToKeep2D(points, tolerance, pointsToKeep);
        }

        public static void Simplify(List<Vector2> points, float tolerance, List<Vector2> simplifiedPoints)
        {
            GenerateSimplifiedPoints2D(points, tolerance, simplifiedPoints);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void GeneratePointsToKeep3D(object pointsList, float tolerance, object pointsToKeepList);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void GeneratePointsToKeep2D(object pointsList, float tolerance, object pointsToKeepList);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void GenerateSimplifiedPoints3D(object pointsList, float tolerance, object simplifiedPoints);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void GenerateSimplifiedPoints2D(object pointsList, float tolerance, object simplifiedPoints);
    }
}
