// The vertex stage: OpenGL 1.1's lighting equation for one-sided lighting
// with the viewer at infinity, per vertex, in eye space. The parts of a
// light's term that the current lights cannot use are left out by the key
// (a directional light's branch when every light is positional, attenuation
// when every factor is (1, 0, 0), the spot when no light is one): on a
// rasteriser without a GPU the vertex stage runs on the CPU, and what it
// leaves out it does not compute. Each light's term is written out once per
// light with constant indices, not looped over.
attribute vec3 a_eye;
attribute vec3 a_normal;
attribute vec4 a_colour;
attribute vec2 a_tex;
uniform mat4 u_projection;
varying vec4 v_colour;
#ifdef TEXTURE
varying vec2 v_tex;
#endif
#ifdef LIGHTING
uniform vec4 u_scene_ambient;
uniform vec4 u_material_ambient;
uniform vec4 u_material_diffuse;
uniform vec4 u_material_specular;
uniform vec4 u_material_emission;
uniform float u_shininess;
#if LIGHTS > 0
uniform vec4 u_light_position[LIGHTS];
uniform vec4 u_light_ambient[LIGHTS];
uniform vec4 u_light_diffuse[LIGHTS];
uniform vec4 u_light_specular[LIGHTS];
uniform vec3 u_light_attenuation[LIGHTS];
uniform vec4 u_light_spot[LIGHTS];  // unit direction, cosine of the cut-off (-1: no spot)
uniform float u_light_spot_exponent[LIGHTS];

// One light's ambient and diffuse part added to `colour`, its highlight to
// `highlight`.
void add_light(vec4 p, vec3 k, vec4 spot, float spot_exponent, vec3 light_ambient,
               vec3 light_diffuse, vec3 light_specular, vec3 n, vec3 ambient, vec3 diffuse,
               vec3 specular, inout vec3 colour, inout vec3 highlight) {
  vec3 vp;
  float attenuation = 1.0;
#if defined(POSITIONAL) && defined(DIRECTIONAL)
  if (p.w != 0.0) {
#endif
#ifdef POSITIONAL
    vec3 to_light = p.xyz / p.w - a_eye;
    float distance = length(to_light);
    vp = to_light / distance;
#ifdef ATTENUATION
    attenuation = 1.0 / (k.x + k.y * distance + k.z * distance * distance);
#endif
#ifdef SPOT
    if (spot.w > -1.0) {
      float along = dot(-vp, spot.xyz);
      attenuation *= along >= spot.w ? pow(max(along, 0.0), spot_exponent) : 0.0;
    }
#endif
#endif
#if defined(POSITIONAL) && defined(DIRECTIONAL)
  } else {
#endif
#ifdef DIRECTIONAL
    vp = normalize(p.xyz);
#endif
#if defined(POSITIONAL) && defined(DIRECTIONAL)
  }
#endif
  vec3 halfway = normalize(vp + vec3(0.0, 0.0, 1.0));
  float n_dot_vp = dot(n, vp);
  float n_dot_h = dot(n, halfway);
  float lit = max(n_dot_vp, 0.0);
  float shine = n_dot_vp > 0.0 ? pow(max(n_dot_h, 0.0), clamp(u_shininess, -128.0, 128.0)) : 0.0;
  colour += attenuation * (light_ambient * ambient + lit * (light_diffuse * diffuse));
  highlight += attenuation * shine * (light_specular * specular);
}

#define ADD_LIGHT(i) add_light(u_light_position[i], u_light_attenuation[i], u_light_spot[i], u_light_spot_exponent[i], u_light_ambient[i].rgb, u_light_diffuse[i].rgb, u_light_specular[i].rgb, n, ambient.rgb, diffuse.rgb, specular.rgb, colour, highlight)
#endif
#endif
void main() {
  gl_Position = u_projection * vec4(a_eye, 1.0);
#ifdef TEXTURE
  v_tex = a_tex;
#endif
#ifdef LIGHTING
#ifdef TRACK_AMBIENT
  vec4 ambient = a_colour;
#else
  vec4 ambient = u_material_ambient;
#endif
#ifdef TRACK_DIFFUSE
  vec4 diffuse = a_colour;
#else
  vec4 diffuse = u_material_diffuse;
#endif
#ifdef TRACK_SPECULAR
  vec4 specular = a_colour;
#else
  vec4 specular = u_material_specular;
#endif
#ifdef TRACK_EMISSION
  vec4 emission = a_colour;
#else
  vec4 emission = u_material_emission;
#endif
#ifdef NORMALIZE
  vec3 n = normalize(a_normal);
#else
  vec3 n = a_normal;
#endif
  vec3 colour = emission.rgb + u_scene_ambient.rgb * ambient.rgb;
  vec3 highlight = vec3(0.0);
#if LIGHTS > 0
  ADD_LIGHT(0);
#endif
#if LIGHTS > 1
  ADD_LIGHT(1);
#endif
#if LIGHTS > 2
  ADD_LIGHT(2);
#endif
#if LIGHTS > 3
  ADD_LIGHT(3);
#endif
#if LIGHTS > 4
  ADD_LIGHT(4);
#endif
#if LIGHTS > 5
  ADD_LIGHT(5);
#endif
#if LIGHTS > 6
  ADD_LIGHT(6);
#endif
#if LIGHTS > 7
  ADD_LIGHT(7);
#endif
  v_colour = clamp(vec4(colour + highlight, diffuse.a), 0.0, 1.0);
#else
  v_colour = clamp(a_colour, 0.0, 1.0);
#endif
}
