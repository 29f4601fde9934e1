// The menus' animated background: teal flames with sparse embers on a canvas of its own.
// Written against WebGL2 directly in TypeScript: it is one full-screen quad with its own
// context, shares nothing with the engine's renderer, and crossing into the engine each
// frame for it would only add a binding.

const VERTEX = `#version 300 es
in vec2 position;
out vec2 uv;
void main() {
  uv = position * 0.5 + 0.5;
  gl_Position = vec4(position, 0.0, 1.0);
}`;

const FRAGMENT = `#version 300 es
precision highp float;
in vec2 uv;
out vec4 colour;
uniform float time;
uniform float aspect;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }

float noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  float a = hash(i);
  float b = hash(i + vec2(1.0, 0.0));
  float c = hash(i + vec2(0.0, 1.0));
  float d = hash(i + vec2(1.0, 1.0));
  return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

float fbm(vec2 p) {
  float sum = 0.0;
  float amplitude = 0.55;
  for (int k = 0; k < 4; k++) {
    sum += amplitude * noise(p);
    amplitude *= 0.52;
    p = vec2(1.55 * p.x - 1.2 * p.y + 0.6, 1.2 * p.x + 1.55 * p.y + 1.5);
  }
  return sum;
}

void main() {
  vec2 p = vec2(uv.x * aspect * 6.0, uv.y * 6.0);
  float t = 0.63 * time;
  float side = 0.8 + 0.20 * cos(4.0 * 3.14159265358979 * uv.x);
  p.x += 0.35 * fbm(0.45 * p - vec2(0.0, 0.6 * t));

  float coarse = fbm(vec2(0.8 * p.x, 0.55 * p.y - t));
  float detail = fbm(vec2(2.1 * p.x + coarse, 1.7 * p.y - 2.2 * t));
  float h = uv.y;
  float field = 0.72 - 1.15 * h + 0.68 * (coarse - 0.48) + 0.26 * (detail - 0.47);
  float flame = smoothstep(0.04, 0.52, field) * side * (1.0 - smoothstep(0.57, 0.82, h));

  vec3 c = vec3(0.0, 0.025, 0.033)
         + vec3(0.006, 0.21, 0.26) * pow(flame, 0.60)
         + vec3(0.015, 0.67, 0.71) * pow(flame, 2.8)
         + vec3(0.37, 0.63, 0.51) * pow(flame, 6.0);
  c += vec3(0.1, 0.19, 0.13) * max(0.0, field - 0.23);
  c *= 0.76 + 0.25 * detail;
  c += vec3(0.008, 0.014, 0.023) * (1.0 - h);

  vec2 cell = vec2(82.0 * uv.x, 42.0 * uv.y + 0.5 * time);
  vec2 id = floor(cell);
  vec2 q = fract(cell) - vec2(0.5 + 0.25 * sin(time + id.y), 0.5);
  float ember = (1.0 - smoothstep(0.006, 0.035, length(q * vec2(0.7, 1.4))))
              * (hash(id) >= 0.98 ? 1.0 : 0.0)
              * smoothstep(0.18, 0.5, h) * (1.0 - h);
  c += vec3(1.0, 0.43, 0.12) * ember;

  float centre = 7.0 * (uv.x - 0.5);
  c *= 1.0 - 0.25 * exp(-(centre * centre));
  colour = vec4(c, 1.0);
}`;

/** Drawing size of the flame canvas for a window, in pixels. */
export function flameCanvasSize(windowWidth: number, windowHeight: number, high: boolean): [number, number] {
  const w = Math.max(1, Math.min(1100, Math.round(windowWidth * (high ? 0.66 : 0.42))));
  const h = Math.max(1, Math.round((w * windowHeight) / Math.max(1, windowWidth)));
  return [w, h];
}

function compile(gl: WebGL2RenderingContext, type: number, source: string): WebGLShader {
  const shader = gl.createShader(type);
  if (!shader) throw new Error('Menu flames: no shader object');
  gl.shaderSource(shader, source);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS)) {
    throw new Error(`Menu flames: ${gl.getShaderInfoLog(shader) ?? 'shader error'}`);
  }
  return shader;
}

export class MenuFlames {
  private readonly gl: WebGL2RenderingContext;
  private readonly timeLocation: WebGLUniformLocation | null;
  private readonly aspectLocation: WebGLUniformLocation | null;

  /** Throws when the canvas has no WebGL2 context or the program does not build. */
  constructor(private readonly canvas: HTMLCanvasElement) {
    const gl = canvas.getContext('webgl2', { alpha: false, antialias: false, powerPreference: 'low-power' });
    if (!gl) throw new Error('Menu flames: WebGL 2 unavailable');
    this.gl = gl;
    const program = gl.createProgram();
    if (!program) throw new Error('Menu flames: no program object');
    gl.attachShader(program, compile(gl, gl.VERTEX_SHADER, VERTEX));
    gl.attachShader(program, compile(gl, gl.FRAGMENT_SHADER, FRAGMENT));
    gl.bindAttribLocation(program, 0, 'position');
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      throw new Error(`Menu flames: ${gl.getProgramInfoLog(program) ?? 'link error'}`);
    }
    gl.useProgram(program);
    this.timeLocation = gl.getUniformLocation(program, 'time');
    this.aspectLocation = gl.getUniformLocation(program, 'aspect');
    const quad = new Float32Array([-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1]);
    const buffer = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
    gl.bufferData(gl.ARRAY_BUFFER, quad, gl.STATIC_DRAW);
    const vao = gl.createVertexArray();
    gl.bindVertexArray(vao);
    gl.enableVertexAttribArray(0);
    gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
    // Size the drawing buffer now, while the GPU is idle: resizing it on the first menu frame
    // waits for everything the boot has queued on the GPU meanwhile.
    const [w, h] = flameCanvasSize(window.innerWidth, window.innerHeight, true);
    canvas.width = w;
    canvas.height = h;
  }

  /** Shows or hides the canvas; hidden while no menu scene is showing. */
  show(visible: boolean): void {
    if (this.canvas.hidden === visible) this.canvas.hidden = !visible;
  }

  /** One frame at shell time `time` (seconds). */
  draw(time: number, high: boolean): void {
    const [w, h] = flameCanvasSize(window.innerWidth, window.innerHeight, high);
    // Resizing clears the canvas and reallocates its buffer: only when the size changes.
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    }
    const gl = this.gl;
    gl.viewport(0, 0, w, h);
    gl.uniform1f(this.timeLocation, time);
    gl.uniform1f(this.aspectLocation, w / h);
    gl.drawArrays(gl.TRIANGLES, 0, 6);
  }
}
