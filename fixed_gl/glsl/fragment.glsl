// The fragment stage: the texture environment GL_MODULATE.
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
varying vec4 v_colour;
#ifdef TEXTURE
varying vec2 v_tex;
uniform sampler2D u_texture;
#endif
void main() {
#ifdef TEXTURE
  gl_FragColor = v_colour * texture2D(u_texture, v_tex);
#else
  gl_FragColor = v_colour;
#endif
}
