/*
 * Holds the GLSL ES 3.00 sources as C strings. VERT is shared by both programs. It first deforms
 * each vertex in rest space with the face rig, which reads three weight texels per vertex by
 * gl_VertexID. It then applies dual-quaternion or linear-blend skinning with 25-entry palettes,
 * pushes skirt vertices out of two capsules per leg, and adds time-driven motion for some
 * unskinned kinds. It outputs world, light-space and rest positions along with the eye weight.
 * FRAG turns these into a lit, fogged colour, and DEPTH writes a constant because only depth is
 * kept. Attribute locations 0 to 4 must match the interleaved layout that mesh() sets up.
 */
#include "render/shaders.h"

namespace zorv::render {

// Shared by the lit and the depth program, so skinning, face and skirt deformation and the
// vertex animation cast matching shadows.
const char* const VERT = R"GLSL(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;

layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;

uniform mat4 uModel;
uniform mat4 uVP;
uniform mat4 uLightVP;
uniform mat4 uBones[25];
uniform vec4 uDQReal[25];
uniform vec4 uDQDual[25];
uniform int uSkin;
uniform int uKind;
uniform float uTime;
uniform int uCloth;
uniform vec3 uLegs[6];
uniform int uFace;
uniform sampler2D uFaceTex;
uniform vec4 uFaceEye[2];
uniform vec3 uFaceD[7];

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vShadow;
out vec3 vRest;
out float vEye;

const float PI = 3.14159265;

// Three RGBA texels per vertex, rows of 4096.
vec4 faceTexel(int index) {
  return texelFetch(uFaceTex, ivec2(index % 4096, index / 4096), 0);
}

vec3 rotateByQuat(vec4 q, vec3 v) {
  return v + 2.0 * cross(q.xyz, cross(q.xyz, v) + q.w * v);
}

void main() {
  vec3 pos = aPosition;
  vec3 nrm = aNormal;
  vEye = 0.0;

  if (uFace == 1) {
    int base = 3 * gl_VertexID;
    vec4 t0 = faceTexel(base);
    vec4 t1 = faceTexel(base + 1);
    vec4 t2 = faceTexel(base + 2);
    for (int e = 0; e < 2; e++) {
      float line = uFaceEye[e].y;
      float closure = clamp(uFaceEye[e].z, 0.0, 1.0);
      float lid = e == 0 ? t0.x : t0.y;
      if (pos.y > line) pos.y = line + (pos.y - line) * (1.0 - closure * lid);
    }
    vEye = t0.z + t0.w;
    pos += t1.x * uFaceD[0] + t1.y * uFaceD[1] + t1.z * uFaceD[2] + t1.w * uFaceD[3]
         + t2.x * uFaceD[4] + t2.y * uFaceD[5] + t2.z * uFaceD[6];
  }

  if (uSkin == 2) {
    ivec4 j = ivec4(aJoints + 0.5);
    vec4 r0 = uDQReal[j.x];
    vec4 r1 = uDQReal[j.y];
    vec4 r2 = uDQReal[j.z];
    vec4 r3 = uDQReal[j.w];
    // q and -q are the same rotation: blend every influence in the first one's hemisphere.
    vec4 w = aWeights;
    if (dot(r0, r1) < 0.0) w.y = -w.y;
    if (dot(r0, r2) < 0.0) w.z = -w.z;
    if (dot(r0, r3) < 0.0) w.w = -w.w;
    vec4 real = w.x * r0 + w.y * r1 + w.z * r2 + w.w * r3;
    vec4 dual = w.x * uDQDual[j.x] + w.y * uDQDual[j.y] + w.z * uDQDual[j.z] + w.w * uDQDual[j.w];
    float len = max(length(real), 0.00001);
    real /= len;
    dual /= len;
    pos = rotateByQuat(real, pos) + 2.0 * (real.w * dual.xyz - dual.w * real.xyz + cross(real.xyz, dual.xyz));
    nrm = rotateByQuat(real, nrm);
  } else if (uSkin == 1) {
    ivec4 j = ivec4(aJoints + 0.5);
    mat4 m = aWeights.x * uBones[j.x] + aWeights.y * uBones[j.y] + aWeights.z * uBones[j.z] + aWeights.w * uBones[j.w];
    pos = (m * vec4(pos, 1.0)).xyz;
    nrm = mat3(m) * nrm;
  }

  // Skirt pushed out of the leg capsules; the band just under the belt hardly moves.
  if (uCloth == 1 && aPosition.y < 1.265) {
    float freedom = smoothstep(0.0, 0.12, 1.263 - aPosition.y);
    vec3 start = pos;
    vec3 contact = vec3(0.0);
    for (int pass = 0; pass < 2; pass++) {
      for (int leg = 0; leg < 2; leg++) {
        for (int part = 0; part < 2; part++) {
          vec3 a = uLegs[leg * 3 + part];
          vec3 b = uLegs[leg * 3 + part + 1];
          vec3 ab = b - a;
          float t = clamp(dot(pos - a, ab) / max(dot(ab, ab), 0.00001), 0.0, 1.0);
          vec3 axis = a + ab * t;
          float radius = (part == 0 ? mix(0.178, 0.154, t) : mix(0.147, 0.078, t)) + 0.020;
          vec3 d = pos - axis;
          float dist = length(d);
          if (dist < radius) {
            vec3 dir = dist < 0.001 ? normalize(vec3(leg == 0 ? 1.0 : -1.0, 0.0, 1.0)) : d / dist;
            pos += dir * (radius - dist) * freedom;
            contact = dir;
          }
        }
      }
    }
    float pushed = smoothstep(0.001, 0.035, length(pos - start));
    nrm = normalize(mix(nrm, contact, 0.67 * pushed));
  }

  if (uSkin == 0) {
    float t = uTime;
    if (uKind == 5) {
      float a = 0.27 * pos.x + 0.31 * pos.z + 0.75 * t;
      float b = 0.73 * pos.z - 0.16 * pos.x - 1.03 * t;
      pos.y += 0.025 * sin(a) + 0.018 * sin(b);
      nrm = normalize(vec3(-0.00675 * cos(a) + 0.00288 * cos(b), 1.0, -0.00775 * cos(a) - 0.01314 * cos(b)));
    } else if (uKind == 7) {
      float bend = 0.036 * sin(1.8 * t + 0.8 * pos.x + 0.9 * pos.z);
      pos.x += bend * aUV.y * aUV.y;
      pos.z += 0.017 * aUV.y * cos(1.3 * t + 0.6 * pos.x);
    } else if (uKind == 10) {
      pos.z += 0.07 * sin(1.7 * t + 0.8 * pos.x) * sin(PI * aUV.y) * sin(PI * aUV.x);
    }
  }

  vec4 world = uModel * vec4(pos, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uModel) * nrm;
  vUV = aUV;
  vShadow = uLightVP * world;
  vRest = aPosition;
  gl_Position = uVP * world;
}
)GLSL";

// Starts with albedo as uColor times the texture; kind 3 turns bright texels grey. It overlays the
// eye capture where vEye and a rectangle with positive size allow. Kind 5 returns early with its
// own colour at alpha 1. For shadows it counts how many of 12 taps, placed on a disc rotated per
// pixel, lie nearer the light than the fragment's depth minus a slope bias: if all 12 do, s = 1 −
// 0.70 = 0.30. Actors (skinned, or kind 3 with emissive below 0.5) get a wrapped key light, softer
// shadows and a rim light. Emissive, flash and fog are mixed in last.
const char* const FRAG = R"GLSL(#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;

in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vShadow;
in vec3 vRest;
in float vEye;

uniform vec3 uColor;
uniform vec3 uCamera;
uniform vec3 uFog;
uniform sampler2D uTexture;
uniform sampler2D uShadowMap;
uniform int uUseTexture;
uniform int uShadowOn;
uniform int uKind;
uniform int uSkin;
uniform float uEmissive;
uniform float uAlpha;
uniform float uFlash;
uniform float uTime;
uniform int uFace;
uniform vec2 uGaze;
uniform sampler2D uEyeCap;
uniform vec4 uEyeCapRect;
uniform vec3 uLightDir;
uniform vec3 uKeyCol;
uniform vec3 uAmbLo;
uniform vec3 uAmbHi;
uniform vec3 uFillCol;
uniform vec3 uFireCol;
uniform vec4 uFire;

out vec4 fragColor;

float hash(vec3 p) {
  return fract(sin(dot(p, vec3(12.9898, 78.233, 45.164))) * 43758.5453);
}

bool inRect(vec2 q, float x0, float x1, float y0, float y1) {
  return q.x >= x0 && q.x <= x1 && q.y >= y0 && q.y <= y1;
}

void main() {
  vec3 n = normalize(vNormal);
  if ((uKind == 2 || uKind == 7 || uKind == 10) && !gl_FrontFacing) n = -n;
  if (uKind == 7) n = vec3(0.0, 1.0, 0.0);

  vec3 albedo = uColor;
  if (uUseTexture == 1) {
    vec3 texel = texture(uTexture, vUV).rgb;
    if (uKind == 3) {
      // Bright texels become a warm grey that the skin tone in uColor colours; dark ones
      // (hair, the sculpt's shadows) keep their own colour.
      float l = dot(texel, vec3(0.3, 0.59, 0.11));
      float keep = 1.0 - smoothstep(0.24, 0.48, l);
      texel = mix(l * vec3(1.16, 0.84, 0.68), texel, keep);
    }
    albedo *= texel;
  }

  if (uFace == 1 && vEye > 0.01 && uEyeCapRect.z > 0.0 && uEyeCapRect.w > 0.0) {
    vec2 q = (vRest.xy - uGaze - uEyeCapRect.xy) / uEyeCapRect.zw;
    if (q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0) {
      float amount = clamp(vEye, 0.0, 1.0) * clamp(1400.0 * length(uGaze), 0.0, 1.0);
      albedo = mix(albedo, texture(uEyeCap, q).rgb * uColor, amount);
    }
  }

  float dist = length(uCamera - vWorld);

  if (uKind == 5) {
    vec3 e = normalize(uCamera - vWorld);
    float t = uTime;
    float w1 = 2.9 * vWorld.x + 4.3 * vWorld.z + 1.8 * t;
    float w2 = 7.1 * vWorld.x - 3.7 * vWorld.z - 2.4 * t;
    float w3 = 16.0 * vWorld.x + 11.1 * vWorld.z + 3.1 * t;
    vec3 wn = normalize(n + vec3(0.032 * cos(w1) + 0.013 * cos(w2), 0.0, 0.043 * sin(w1) + 0.010 * cos(w3)));
    float fresnel = pow(1.0 - max(dot(wn, e), 0.0), 3.0);
    vec3 water = mix(vec3(0.14, 0.48, 0.52), vec3(0.13, 0.34, 0.48), smoothstep(10.0, 58.0, -vWorld.z));
    water = mix(water, vec3(0.60, 0.76, 0.80), 0.46 * fresnel);
    float glint = pow(max(dot(wn, normalize(normalize(vec3(-0.45, 0.85, 0.65)) + e)), 0.0), 140.0);
    water += vec3(0.010 * sin(w1) + 0.007 * sin(w2) + 0.006 * sin(w3));
    water += glint * vec3(0.65, 0.63, 0.47);
    water = mix(water, uFog, 0.70 * smoothstep(70.0, 168.0, dist));
    fragColor = vec4(max(water, 0.0), 1.0);
    return;
  }

  if (uKind == 9) {
    albedo *= 0.91 + 0.055 * sin(27.0 * vUV.x + 0.18 * sin(36.0 * vUV.y));
  } else if (uKind == 10) {
    float edge = min(min(vUV.x, 1.0 - vUV.x), min(vUV.y, 1.0 - vUV.y));
    if (edge < 0.045) albedo = mix(albedo, vec3(0.41, 0.27, 0.20), 0.75);
    vec2 p = (vUV - 0.5) * vec2(1.4, 1.0);
    float ring = 1.0 - smoothstep(0.013, 0.024, abs(length(p) - 0.18));
    float centre = 1.0 - smoothstep(0.046, 0.052, length(p));
    albedo = mix(albedo, vec3(0.43, 0.40, 0.30), 0.65 * max(ring, centre));
  } else if (uKind == 6) {
    albedo *= 0.96 + 0.028 * sin(1.17 * vWorld.x + 0.83 * vWorld.z) + 0.018 * sin(4.7 * vWorld.z);
  } else if (uKind == 1) {
    albedo *= 0.965 + 0.07 * hash(floor(vWorld * 145.0));
  } else if (uKind == 2) {
    albedo *= 0.978 + 0.022 * sin(820.0 * vUV.x) * sin(790.0 * vUV.y);
    if (vUV.y <= 0.055) {
      // A gold key pattern, repeated 32 times around the hem.
      vec2 q = vec2(fract(32.0 * vUV.x), vUV.y / 0.055);
      bool gold = abs(q.y - 0.15) < 0.13 || abs(q.y - 0.84) < 0.13
        || inRect(q, 0.12, 0.82, 0.45, 0.58) || inRect(q, 0.70, 0.83, 0.26, 0.73)
        || inRect(q, 0.26, 0.70, 0.24, 0.37);
      if (gold) albedo = vec3(0.79, 0.59, 0.27);
    }
  }

  vec3 l = normalize(uLightDir);
  float s = 1.0;
  if (uShadowOn == 1) {
    vec3 sp = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (sp.x > 0.0 && sp.x < 1.0 && sp.y > 0.0 && sp.y < 1.0 && sp.z < 1.0) {
      float bias = max(0.0009 * (1.0 - dot(n, l)), 0.00028);
      // A 12-tap Vogel disc, rotated per pixel so that the banding turns into fine noise.
      float angle = 6.2831853 * hash(floor(vec3(gl_FragCoord.x, gl_FragCoord.y, gl_FragCoord.y)));
      vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
      float count = 0.0;
      for (int k = 0; k < 12; k++) {
        float a = 2.39996 * float(k) + angle;
        float r = 1.9 * sqrt((float(k) + 0.5) / 12.0);
        if (texture(uShadowMap, sp.xy + vec2(cos(a), sin(a)) * r * texel).r < sp.z - bias) count += 1.0;
      }
      s = 1.0 - 0.70 * count / 12.0;
    }
  }

  vec3 view = normalize(uCamera - vWorld);
  bool actor = uSkin > 0 || (uKind == 3 && uEmissive < 0.5);
  float up = 0.5 + 0.5 * n.y;
  vec3 ambient = mix(uAmbLo, uAmbHi, up);
  float fill = 0.17 * max(dot(n, normalize(vec3(0.7, 0.35, -0.5))), 0.0);
  float ndl = dot(n, l);
  // Wrapped key light on the fighters; a shadow on them only reaches 38 %.
  float key = actor ? max((ndl + 0.28) / 1.28, 0.0) * mix(0.62, 1.0, s) : max(ndl, 0.0) * s;
  vec3 light = ambient + uKeyCol * key * 0.90 + uFillCol * fill;
  if (uFire.w > 0.0) {
    vec3 d = uFire.xyz - vWorld;
    float f = length(d);
    light += uFireCol * uFire.w * max(0.7 * dot(n, d / max(f, 0.001)) + 0.3, 0.0) / (1.0 + 0.012 * f * f);
  }
  float shininess = uKind == 4 ? 58.0 : (actor ? 30.0 : 24.0);
  float strength = uKind == 4 ? 0.62 : (uKind == 2 ? 0.014 : (actor ? 0.085 : 0.055));
  float specular = pow(max(dot(n, normalize(l + view)), 0.0), shininess) * strength * s;
  vec3 colour = albedo * light + vec3(1.0, 0.88, 0.65) * specular;
  if (actor) {
    // A warm back-light from the side opposite the key and a cool sky rim.
    float r = pow(1.0 - max(dot(n, view), 0.0), 3.0);
    vec3 rim = vec3(1.0, 0.86, 0.64) * 0.30 * max(dot(n, -normalize(vec3(l.x, 0.0, l.z))), 0.0)
             + vec3(0.55, 0.66, 0.82) * 0.20;
    colour += r * rim * (0.45 + 0.55 * up);
  }
  colour = mix(colour, albedo * 1.55, clamp(uEmissive, 0.0, 1.0));
  colour = mix(colour, vec3(1.0, 0.96, 0.85), 0.62 * uFlash);
  colour = mix(colour, uFog, smoothstep(28.0, 156.0, dist));
  // Kind 12, batched effect particles: each particle's opacity is its palette texel's alpha.
  float alpha = uKind == 12 && uUseTexture == 1 ? uAlpha * texture(uTexture, vUV).a : uAlpha;
  fragColor = vec4(max(colour, 0.0), alpha);
}
)GLSL";

// Only the depth of the shadow pass is kept.
const char* const DEPTH = R"GLSL(#version 300 es
precision highp float;
out vec4 fragColor;
void main() {
  fragColor = vec4(1.0);
}
)GLSL";

}  // namespace zorv::render
