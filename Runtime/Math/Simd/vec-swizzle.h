#pragma once

// Lists of the multi-letter swizzle names of a vector of four, three or two
// lanes; each entry gives the name and its source lanes. Written out once by
// a script so that the vector types can declare one member per name.

#define MATH_SWIZZLES_XYZW(S2, S3, S4) \
    S2(xx, 0, 0) \
    S2(xy, 0, 1) \
    S2(xz, 0, 2) \
    S2(xw, 0, 3) \
    S2(yx, 1, 0) \
    S2(yy, 1, 1) \
    S2(yz, 1, 2) \
    S2(yw, 1, 3) \
    S2(zx, 2, 0) \
    S2(zy, 2, 1) \
    S2(zz, 2, 2) \
    S2(zw, 2, 3) \
    S2(wx, 3, 0) \
    S2(wy, 3, 1) \
    S2(wz, 3, 2) \
    S2(ww, 3, 3) \
    S3(xxx, 0, 0, 0) \
    S3(xxy, 0, 0, 1) \
    S3(xxz, 0, 0, 2) \
    S3(xxw, 0, 0, 3) \
    S3(xyx, 0, 1, 0) \
    S3(xyy, 0, 1, 1) \
    S3(xyz, 0, 1, 2) \
    S3(xyw, 0, 1, 3) \
    S3(xzx, 0, 2, 0) \
    S3(xzy, 0, 2, 1) \
    S3(xzz, 0, 2, 2) \
    S3(xzw, 0, 2, 3) \
    S3(xwx, 0, 3, 0) \
    S3(xwy, 0, 3, 1) \
    S3(xwz, 0, 3, 2) \
    S3(xww, 0, 3, 3) \
    S3(yxx, 1, 0, 0) \
    S3(yxy, 1, 0, 1) \
    S3(yxz, 1, 0, 2) \
    S3(yxw, 1, 0, 3) \
    S3(yyx, 1, 1, 0) \
    S3(yyy, 1, 1, 1) \
    S3(yyz, 1, 1, 2) \
    S3(yyw, 1, 1, 3) \
    S3(yzx, 1, 2, 0) \
    S3(yzy, 1, 2, 1) \
    S3(yzz, 1, 2, 2) \
    S3(yzw, 1, 2, 3) \
    S3(ywx, 1, 3, 0) \
    S3(ywy, 1, 3, 1) \
    S3(ywz, 1, 3, 2) \
    S3(yww, 1, 3, 3) \
    S3(zxx, 2, 0, 0) \
    S3(zxy, 2, 0, 1) \
    S3(zxz, 2, 0, 2) \
    S3(zxw, 2, 0, 3) \
    S3(zyx, 2, 1, 0) \
    S3(zyy, 2, 1, 1) \
    S3(zyz, 2, 1, 2) \
    S3(zyw, 2, 1, 3) \
    S3(zzx, 2, 2, 0) \
    S3(zzy, 2, 2, 1) \
    S3(zzz, 2, 2, 2) \
    S3(zzw, 2, 2, 3) \
    S3(zwx, 2, 3, 0) \
    S3(zwy, 2, 3, 1) \
    S3(zwz, 2, 3, 2) \
    S3(zww, 2, 3, 3) \
    S3(wxx, 3, 0, 0) \
    S3(wxy, 3, 0, 1) \
    S3(wxz, 3, 0, 2) \
    S3(wxw, 3, 0, 3) \
    S3(wyx, 3, 1, 0) \
    S3(wyy, 3, 1, 1) \
    S3(wyz, 3, 1, 2) \
    S3(wyw, 3, 1, 3) \
    S3(wzx, 3, 2, 0) \
    S3(wzy, 3, 2, 1) \
    S3(wzz, 3, 2, 2) \
    S3(wzw, 3, 2, 3) \
    S3(wwx, 3, 3, 0) \
    S3(wwy, 3, 3, 1) \
    S3(wwz, 3, 3, 2) \
    S3(www, 3, 3, 3) \
    S4(xxxx, 0, 0, 0, 0) \
    S4(xxxy, 0, 0, 0, 1) \
    S4(xxxz, 0, 0, 0, 2) \
    S4(xxxw, 0, 0, 0, 3) \
    S4(xxyx, 0, 0, 1, 0) \
    S4(xxyy, 0, 0, 1, 1) \
    S4(xxyz, 0, 0, 1, 2) \
    S4(xxyw, 0, 0, 1, 3) \
    S4(xxzx, 0, 0, 2, 0) \
    S4(xxzy, 0, 0, 2, 1) \
    S4(xxzz, 0, 0, 2, 2) \
    S4(xxzw, 0, 0, 2, 3) \
    S4(xxwx, 0, 0, 3, 0) \
    S4(xxwy, 0, 0, 3, 1) \
    S4(xxwz, 0, 0, 3, 2) \
    S4(xxww, 0, 0, 3, 3) \
    S4(xyxx, 0, 1, 0, 0) \
    S4(xyxy, 0, 1, 0, 1) \
    S4(xyxz, 0, 1, 0, 2) \
    S4(xyxw, 0, 1, 0, 3) \
    S4(xyyx, 0, 1, 1, 0) \
    S4(xyyy, 0, 1, 1, 1) \
    S4(xyyz, 0, 1, 1, 2) \
    S4(xyyw, 0, 1, 1, 3) \
    S4(xyzx, 0, 1, 2, 0) \
    S4(xyzy, 0, 1, 2, 1) \
    S4(xyzz, 0, 1, 2, 2) \
    S4(xyzw, 0, 1, 2, 3) \
    S4(xywx, 0, 1, 3, 0) \
    S4(xywy, 0, 1, 3, 1) \
    S4(xywz, 0, 1, 3, 2) \
    S4(xyww, 0, 1, 3, 3) \
    S4(xzxx, 0, 2, 0, 0) \
    S4(xzxy, 0, 2, 0, 1) \
    S4(xzxz, 0, 2, 0, 2) \
    S4(xzxw, 0, 2, 0, 3) \
    S4(xzyx, 0, 2, 1, 0) \
    S4(xzyy, 0, 2, 1, 1) \
    S4(xzyz, 0, 2, 1, 2) \
    S4(xzyw, 0, 2, 1, 3) \
    S4(xzzx, 0, 2, 2, 0) \
    S4(xzzy, 0, 2, 2, 1) \
    S4(xzzz, 0, 2, 2, 2) \
    S4(xzzw, 0, 2, 2, 3) \
    S4(xzwx, 0, 2, 3, 0) \
    S4(xzwy, 0, 2, 3, 1) \
    S4(xzwz, 0, 2, 3, 2) \
    S4(xzww, 0, 2, 3, 3) \
    S4(xwxx, 0, 3, 0, 0) \
    S4(xwxy, 0, 3, 0, 1) \
    S4(xwxz, 0, 3, 0, 2) \
    S4(xwxw, 0, 3, 0, 3) \
    S4(xwyx, 0, 3, 1, 0) \
    S4(xwyy, 0, 3, 1, 1) \
    S4(xwyz, 0, 3, 1, 2) \
    S4(xwyw, 0, 3, 1, 3) \
    S4(xwzx, 0, 3, 2, 0) \
    S4(xwzy, 0, 3, 2, 1) \
    S4(xwzz, 0, 3, 2, 2) \
    S4(xwzw, 0, 3, 2, 3) \
    S4(xwwx, 0, 3, 3, 0) \
    S4(xwwy, 0, 3, 3, 1) \
    S4(xwwz, 0, 3, 3, 2) \
    S4(xwww, 0, 3, 3, 3) \
    S4(yxxx, 1, 0, 0, 0) \
    S4(yxxy, 1, 0, 0, 1) \
    S4(yxxz, 1, 0, 0, 2) \
    S4(yxxw, 1, 0, 0, 3) \
    S4(yxyx, 1, 0, 1, 0) \
    S4(yxyy, 1, 0, 1, 1) \
    S4(yxyz, 1, 0, 1, 2) \
    S4(yxyw, 1, 0, 1, 3) \
    S4(yxzx, 1, 0, 2, 0) \
    S4(yxzy, 1, 0, 2, 1) \
    S4(yxzz, 1, 0, 2, 2) \
    S4(yxzw, 1, 0, 2, 3) \
    S4(yxwx, 1, 0, 3, 0) \
    S4(yxwy, 1, 0, 3, 1) \
    S4(yxwz, 1, 0, 3, 2) \
    S4(yxww, 1, 0, 3, 3) \
    S4(yyxx, 1, 1, 0, 0) \
    S4(yyxy, 1, 1, 0, 1) \
    S4(yyxz, 1, 1, 0, 2) \
    S4(yyxw, 1, 1, 0, 3) \
    S4(yyyx, 1, 1, 1, 0) \
    S4(yyyy, 1, 1, 1, 1) \
    S4(yyyz, 1, 1, 1, 2) \
    S4(yyyw, 1, 1, 1, 3) \
    S4(yyzx, 1, 1, 2, 0) \
    S4(yyzy, 1, 1, 2, 1) \
    S4(yyzz, 1, 1, 2, 2) \
    S4(yyzw, 1, 1, 2, 3) \
    S4(yywx, 1, 1, 3, 0) \
    S4(yywy, 1, 1, 3, 1) \
    S4(yywz, 1, 1, 3, 2) \
    S4(yyww, 1, 1, 3, 3) \
    S4(yzxx, 1, 2, 0, 0) \
    S4(yzxy, 1, 2, 0, 1) \
    S4(yzxz, 1, 2, 0, 2) \
    S4(yzxw, 1, 2, 0, 3) \
    S4(yzyx, 1, 2, 1, 0) \
    S4(yzyy, 1, 2, 1, 1) \
    S4(yzyz, 1, 2, 1, 2) \
    S4(yzyw, 1, 2, 1, 3) \
    S4(yzzx, 1, 2, 2, 0) \
    S4(yzzy, 1, 2, 2, 1) \
    S4(yzzz, 1, 2, 2, 2) \
    S4(yzzw, 1, 2, 2, 3) \
    S4(yzwx, 1, 2, 3, 0) \
    S4(yzwy, 1, 2, 3, 1) \
    S4(yzwz, 1, 2, 3, 2) \
    S4(yzww, 1, 2, 3, 3) \
    S4(ywxx, 1, 3, 0, 0) \
    S4(ywxy, 1, 3, 0, 1) \
    S4(ywxz, 1, 3, 0, 2) \
    S4(ywxw, 1, 3, 0, 3) \
    S4(ywyx, 1, 3, 1, 0) \
    S4(ywyy, 1, 3, 1, 1) \
    S4(ywyz, 1, 3, 1, 2) \
    S4(ywyw, 1, 3, 1, 3) \
    S4(ywzx, 1, 3, 2, 0) \
    S4(ywzy, 1, 3, 2, 1) \
    S4(ywzz, 1, 3, 2, 2) \
    S4(ywzw, 1, 3, 2, 3) \
    S4(ywwx, 1, 3, 3, 0) \
    S4(ywwy, 1, 3, 3, 1) \
    S4(ywwz, 1, 3, 3, 2) \
    S4(ywww, 1, 3, 3, 3) \
    S4(zxxx, 2, 0, 0, 0) \
    S4(zxxy, 2, 0, 0, 1) \
    S4(zxxz, 2, 0, 0, 2) \
    S4(zxxw, 2, 0, 0, 3) \
    S4(zxyx, 2, 0, 1, 0) \
    S4(zxyy, 2, 0, 1, 1) \
    S4(zxyz, 2, 0, 1, 2) \
    S4(zxyw, 2, 0, 1, 3) \
    S4(zxzx, 2, 0, 2, 0) \
    S4(zxzy, 2, 0, 2, 1) \
    S4(zxzz, 2, 0, 2, 2) \
    S4(zxzw, 2, 0, 2, 3) \
    S4(zxwx, 2, 0, 3, 0) \
    S4(zxwy, 2, 0, 3, 1) \
    S4(zxwz, 2, 0, 3, 2) \
    S4(zxww, 2, 0, 3, 3) \
    S4(zyxx, 2, 1, 0, 0) \
    S4(zyxy, 2, 1, 0, 1) \
    S4(zyxz, 2, 1, 0, 2) \
    S4(zyxw, 2, 1, 0, 3) \
    S4(zyyx, 2, 1, 1, 0) \
    S4(zyyy, 2, 1, 1, 1) \
    S4(zyyz, 2, 1, 1, 2) \
    S4(zyyw, 2, 1, 1, 3) \
    S4(zyzx, 2, 1, 2, 0) \
    S4(zyzy, 2, 1, 2, 1) \
    S4(zyzz, 2, 1, 2, 2) \
    S4(zyzw, 2, 1, 2, 3) \
    S4(zywx, 2, 1, 3, 0) \
    S4(zywy, 2, 1, 3, 1) \
    S4(zywz, 2, 1, 3, 2) \
    S4(zyww, 2, 1, 3, 3) \
    S4(zzxx, 2, 2, 0, 0) \
    S4(zzxy, 2, 2, 0, 1) \
    S4(zzxz, 2, 2, 0, 2) \
    S4(zzxw, 2, 2, 0, 3) \
    S4(zzyx, 2, 2, 1, 0) \
    S4(zzyy, 2, 2, 1, 1) \
    S4(zzyz, 2, 2, 1, 2) \
    S4(zzyw, 2, 2, 1, 3) \
    S4(zzzx, 2, 2, 2, 0) \
    S4(zzzy, 2, 2, 2, 1) \
    S4(zzzz, 2, 2, 2, 2) \
    S4(zzzw, 2, 2, 2, 3) \
    S4(zzwx, 2, 2, 3, 0) \
    S4(zzwy, 2, 2, 3, 1) \
    S4(zzwz, 2, 2, 3, 2) \
    S4(zzww, 2, 2, 3, 3) \
    S4(zwxx, 2, 3, 0, 0) \
    S4(zwxy, 2, 3, 0, 1) \
    S4(zwxz, 2, 3, 0, 2) \
    S4(zwxw, 2, 3, 0, 3) \
    S4(zwyx, 2, 3, 1, 0) \
    S4(zwyy, 2, 3, 1, 1) \
    S4(zwyz, 2, 3, 1, 2) \
    S4(zwyw, 2, 3, 1, 3) \
    S4(zwzx, 2, 3, 2, 0) \
    S4(zwzy, 2, 3, 2, 1) \
    S4(zwzz, 2, 3, 2, 2) \
    S4(zwzw, 2, 3, 2, 3) \
    S4(zwwx, 2, 3, 3, 0) \
    S4(zwwy, 2, 3, 3, 1) \
    S4(zwwz, 2, 3, 3, 2) \
    S4(zwww, 2, 3, 3, 3) \
    S4(wxxx, 3, 0, 0, 0) \
    S4(wxxy, 3, 0, 0, 1) \
    S4(wxxz, 3, 0, 0, 2) \
    S4(wxxw, 3, 0, 0, 3) \
    S4(wxyx, 3, 0, 1, 0) \
    S4(wxyy, 3, 0, 1, 1) \
    S4(wxyz, 3, 0, 1, 2) \
    S4(wxyw, 3, 0, 1, 3) \
    S4(wxzx, 3, 0, 2, 0) \
    S4(wxzy, 3, 0, 2, 1) \
    S4(wxzz, 3, 0, 2, 2) \
    S4(wxzw, 3, 0, 2, 3) \
    S4(wxwx, 3, 0, 3, 0) \
    S4(wxwy, 3, 0, 3, 1) \
    S4(wxwz, 3, 0, 3, 2) \
    S4(wxww, 3, 0, 3, 3) \
    S4(wyxx, 3, 1, 0, 0) \
    S4(wyxy, 3, 1, 0, 1) \
    S4(wyxz, 3, 1, 0, 2) \
    S4(wyxw, 3, 1, 0, 3) \
    S4(wyyx, 3, 1, 1, 0) \
    S4(wyyy, 3, 1, 1, 1) \
    S4(wyyz, 3, 1, 1, 2) \
    S4(wyyw, 3, 1, 1, 3) \
    S4(wyzx, 3, 1, 2, 0) \
    S4(wyzy, 3, 1, 2, 1) \
    S4(wyzz, 3, 1, 2, 2) \
    S4(wyzw, 3, 1, 2, 3) \
    S4(wywx, 3, 1, 3, 0) \
    S4(wywy, 3, 1, 3, 1) \
    S4(wywz, 3, 1, 3, 2) \
    S4(wyww, 3, 1, 3, 3) \
    S4(wzxx, 3, 2, 0, 0) \
    S4(wzxy, 3, 2, 0, 1) \
    S4(wzxz, 3, 2, 0, 2) \
    S4(wzxw, 3, 2, 0, 3) \
    S4(wzyx, 3, 2, 1, 0) \
    S4(wzyy, 3, 2, 1, 1) \
    S4(wzyz, 3, 2, 1, 2) \
    S4(wzyw, 3, 2, 1, 3) \
    S4(wzzx, 3, 2, 2, 0) \
    S4(wzzy, 3, 2, 2, 1) \
    S4(wzzz, 3, 2, 2, 2) \
    S4(wzzw, 3, 2, 2, 3) \
    S4(wzwx, 3, 2, 3, 0) \
    S4(wzwy, 3, 2, 3, 1) \
    S4(wzwz, 3, 2, 3, 2) \
    S4(wzww, 3, 2, 3, 3) \
    S4(wwxx, 3, 3, 0, 0) \
    S4(wwxy, 3, 3, 0, 1) \
    S4(wwxz, 3, 3, 0, 2) \
    S4(wwxw, 3, 3, 0, 3) \
    S4(wwyx, 3, 3, 1, 0) \
    S4(wwyy, 3, 3, 1, 1) \
    S4(wwyz, 3, 3, 1, 2) \
    S4(wwyw, 3, 3, 1, 3) \
    S4(wwzx, 3, 3, 2, 0) \
    S4(wwzy, 3, 3, 2, 1) \
    S4(wwzz, 3, 3, 2, 2) \
    S4(wwzw, 3, 3, 2, 3) \
    S4(wwwx, 3, 3, 3, 0) \
    S4(wwwy, 3, 3, 3, 1) \
    S4(wwwz, 3, 3, 3, 2) \
    S4(wwww, 3, 3, 3, 3)

#define MATH_SWIZZLES_XYZ(S2, S3, S4) \
    S2(xx, 0, 0) \
    S2(xy, 0, 1) \
    S2(xz, 0, 2) \
    S2(yx, 1, 0) \
    S2(yy, 1, 1) \
    S2(yz, 1, 2) \
    S2(zx, 2, 0) \
    S2(zy, 2, 1) \
    S2(zz, 2, 2) \
    S3(xxx, 0, 0, 0) \
    S3(xxy, 0, 0, 1) \
    S3(xxz, 0, 0, 2) \
    S3(xyx, 0, 1, 0) \
    S3(xyy, 0, 1, 1) \
    S3(xyz, 0, 1, 2) \
    S3(xzx, 0, 2, 0) \
    S3(xzy, 0, 2, 1) \
    S3(xzz, 0, 2, 2) \
    S3(yxx, 1, 0, 0) \
    S3(yxy, 1, 0, 1) \
    S3(yxz, 1, 0, 2) \
    S3(yyx, 1, 1, 0) \
    S3(yyy, 1, 1, 1) \
    S3(yyz, 1, 1, 2) \
    S3(yzx, 1, 2, 0) \
    S3(yzy, 1, 2, 1) \
    S3(yzz, 1, 2, 2) \
    S3(zxx, 2, 0, 0) \
    S3(zxy, 2, 0, 1) \
    S3(zxz, 2, 0, 2) \
    S3(zyx, 2, 1, 0) \
    S3(zyy, 2, 1, 1) \
    S3(zyz, 2, 1, 2) \
    S3(zzx, 2, 2, 0) \
    S3(zzy, 2, 2, 1) \
    S3(zzz, 2, 2, 2) \
    S4(xxxx, 0, 0, 0, 0) \
    S4(xxxy, 0, 0, 0, 1) \
    S4(xxxz, 0, 0, 0, 2) \
    S4(xxyx, 0, 0, 1, 0) \
    S4(xxyy, 0, 0, 1, 1) \
    S4(xxyz, 0, 0, 1, 2) \
    S4(xxzx, 0, 0, 2, 0) \
    S4(xxzy, 0, 0, 2, 1) \
    S4(xxzz, 0, 0, 2, 2) \
    S4(xyxx, 0, 1, 0, 0) \
    S4(xyxy, 0, 1, 0, 1) \
    S4(xyxz, 0, 1, 0, 2) \
    S4(xyyx, 0, 1, 1, 0) \
    S4(xyyy, 0, 1, 1, 1) \
    S4(xyyz, 0, 1, 1, 2) \
    S4(xyzx, 0, 1, 2, 0) \
    S4(xyzy, 0, 1, 2, 1) \
    S4(xyzz, 0, 1, 2, 2) \
    S4(xzxx, 0, 2, 0, 0) \
    S4(xzxy, 0, 2, 0, 1) \
    S4(xzxz, 0, 2, 0, 2) \
    S4(xzyx, 0, 2, 1, 0) \
    S4(xzyy, 0, 2, 1, 1) \
    S4(xzyz, 0, 2, 1, 2) \
    S4(xzzx, 0, 2, 2, 0) \
    S4(xzzy, 0, 2, 2, 1) \
    S4(xzzz, 0, 2, 2, 2) \
    S4(yxxx, 1, 0, 0, 0) \
    S4(yxxy, 1, 0, 0, 1) \
    S4(yxxz, 1, 0, 0, 2) \
    S4(yxyx, 1, 0, 1, 0) \
    S4(yxyy, 1, 0, 1, 1) \
    S4(yxyz, 1, 0, 1, 2) \
    S4(yxzx, 1, 0, 2, 0) \
    S4(yxzy, 1, 0, 2, 1) \
    S4(yxzz, 1, 0, 2, 2) \
    S4(yyxx, 1, 1, 0, 0) \
    S4(yyxy, 1, 1, 0, 1) \
    S4(yyxz, 1, 1, 0, 2) \
    S4(yyyx, 1, 1, 1, 0) \
    S4(yyyy, 1, 1, 1, 1) \
    S4(yyyz, 1, 1, 1, 2) \
    S4(yyzx, 1, 1, 2, 0) \
    S4(yyzy, 1, 1, 2, 1) \
    S4(yyzz, 1, 1, 2, 2) \
    S4(yzxx, 1, 2, 0, 0) \
    S4(yzxy, 1, 2, 0, 1) \
    S4(yzxz, 1, 2, 0, 2) \
    S4(yzyx, 1, 2, 1, 0) \
    S4(yzyy, 1, 2, 1, 1) \
    S4(yzyz, 1, 2, 1, 2) \
    S4(yzzx, 1, 2, 2, 0) \
    S4(yzzy, 1, 2, 2, 1) \
    S4(yzzz, 1, 2, 2, 2) \
    S4(zxxx, 2, 0, 0, 0) \
    S4(zxxy, 2, 0, 0, 1) \
    S4(zxxz, 2, 0, 0, 2) \
    S4(zxyx, 2, 0, 1, 0) \
    S4(zxyy, 2, 0, 1, 1) \
    S4(zxyz, 2, 0, 1, 2) \
    S4(zxzx, 2, 0, 2, 0) \
    S4(zxzy, 2, 0, 2, 1) \
    S4(zxzz, 2, 0, 2, 2) \
    S4(zyxx, 2, 1, 0, 0) \
    S4(zyxy, 2, 1, 0, 1) \
    S4(zyxz, 2, 1, 0, 2) \
    S4(zyyx, 2, 1, 1, 0) \
    S4(zyyy, 2, 1, 1, 1) \
    S4(zyyz, 2, 1, 1, 2) \
    S4(zyzx, 2, 1, 2, 0) \
    S4(zyzy, 2, 1, 2, 1) \
    S4(zyzz, 2, 1, 2, 2) \
    S4(zzxx, 2, 2, 0, 0) \
    S4(zzxy, 2, 2, 0, 1) \
    S4(zzxz, 2, 2, 0, 2) \
    S4(zzyx, 2, 2, 1, 0) \
    S4(zzyy, 2, 2, 1, 1) \
    S4(zzyz, 2, 2, 1, 2) \
    S4(zzzx, 2, 2, 2, 0) \
    S4(zzzy, 2, 2, 2, 1) \
    S4(zzzz, 2, 2, 2, 2)

#define MATH_SWIZZLES_XY(S2, S3, S4) \
    S2(xx, 0, 0) \
    S2(xy, 0, 1) \
    S2(yx, 1, 0) \
    S2(yy, 1, 1) \
    S3(xxx, 0, 0, 0) \
    S3(xxy, 0, 0, 1) \
    S3(xyx, 0, 1, 0) \
    S3(xyy, 0, 1, 1) \
    S3(yxx, 1, 0, 0) \
    S3(yxy, 1, 0, 1) \
    S3(yyx, 1, 1, 0) \
    S3(yyy, 1, 1, 1) \
    S4(xxxx, 0, 0, 0, 0) \
    S4(xxxy, 0, 0, 0, 1) \
    S4(xxyx, 0, 0, 1, 0) \
    S4(xxyy, 0, 0, 1, 1) \
    S4(xyxx, 0, 1, 0, 0) \
    S4(xyxy, 0, 1, 0, 1) \
    S4(xyyx, 0, 1, 1, 0) \
    S4(xyyy, 0, 1, 1, 1) \
    S4(yxxx, 1, 0, 0, 0) \
    S4(yxxy, 1, 0, 0, 1) \
    S4(yxyx, 1, 0, 1, 0) \
    S4(yxyy, 1, 0, 1, 1) \
    S4(yyxx, 1, 1, 0, 0) \
    S4(yyxy, 1, 1, 0, 1) \
    S4(yyyx, 1, 1, 1, 0) \
    S4(yyyy, 1, 1, 1, 1)
