// Lengths of strokes in the picture's own units: SVG path data, a polyline's
// points and a rounded rectangle's outline. A stroke drawn along a share of
// its length takes a dash of that many units, since the renderers that draw
// the same pictures outside the page (resvg, librsvg) ignore `pathLength`.
import { num } from "./svg-numbers";

type Point = readonly [number, number];

const commandPattern = /([MmLlHhVvCcSsQqTtAaZz])([^MmLlHhVvCcSsQqTtAaZz]*)/g;
const numberPattern = /[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?/g;
const argumentCounts: Record<string, number> = { M: 2, L: 2, H: 1, V: 1, C: 6, S: 4, Q: 4, T: 2, A: 7 };
const curveSteps = 32;
const arcSteps = 180;

const distance = (a: Point, b: Point) => Math.hypot(b[0] - a[0], b[1] - a[1]);
const reflect = (control: Point, about: Point): Point => [2 * about[0] - control[0], 2 * about[1] - control[1]];

function sampledLength(at: (t: number) => Point, steps: number): number {
    let length = 0;
    let previous = at(0);
    for (let i = 1; i <= steps; i += 1) {
        const point = at(i / steps);
        length += distance(previous, point);
        previous = point;
    }
    return length;
}

function cubicLength(p0: Point, p1: Point, p2: Point, p3: Point): number {
    return sampledLength((t) => {
        const u = 1 - t;
        const [a, b, c, d] = [u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t];
        return [a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]];
    }, curveSteps);
}

function quadraticLength(p0: Point, p1: Point, p2: Point): number {
    return sampledLength((t) => {
        const u = 1 - t;
        return [u * u * p0[0] + 2 * u * t * p1[0] + t * t * p2[0], u * u * p0[1] + 2 * u * t * p1[1] + t * t * p2[1]];
    }, curveSteps);
}

/** An elliptical arc from its end points, through its centre form (SVG's implementation notes). */
function arcLength(from: Point, [radiusX, radiusY, rotation, largeArc, sweep]: number[], to: Point): number {
    let [rx, ry] = [Math.abs(radiusX), Math.abs(radiusY)];
    if (rx === 0 || ry === 0) return distance(from, to);
    const phi = (rotation * Math.PI) / 180;
    const [cos, sin] = [Math.cos(phi), Math.sin(phi)];
    const [dx, dy] = [(from[0] - to[0]) / 2, (from[1] - to[1]) / 2];
    const [x1, y1] = [cos * dx + sin * dy, -sin * dx + cos * dy];
    const lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) [rx, ry] = [rx * Math.sqrt(lambda), ry * Math.sqrt(lambda)];
    const numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    const factor = (largeArc === sweep ? -1 : 1) * Math.sqrt(Math.max(0, numerator / denominator));
    const [cx1, cy1] = [(factor * rx * y1) / ry, (-factor * ry * x1) / rx];
    const angle = (ux: number, uy: number, vx: number, vy: number) => Math.atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    const start = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    let sweepAngle = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    if (!sweep && sweepAngle > 0) sweepAngle -= 2 * Math.PI;
    else if (sweep && sweepAngle < 0) sweepAngle += 2 * Math.PI;
    const [cx, cy] = [cos * cx1 - sin * cy1 + (from[0] + to[0]) / 2, sin * cx1 + cos * cy1 + (from[1] + to[1]) / 2];
    return sampledLength((t) => {
        const a = start + sweepAngle * t;
        const [ex, ey] = [rx * Math.cos(a), ry * Math.sin(a)];
        return [cx + cos * ex - sin * ey, cy + sin * ex + cos * ey];
    }, arcSteps);
}

/** The length of SVG path data; numbers that make no whole segment are left out. */
export function pathLength(d: string): number {
    let length = 0;
    let current: Point = [0, 0];
    let start: Point = [0, 0];
    let control: Point | null = null;
    let previousType = "";
    for (const [, command, rest] of d.matchAll(commandPattern)) {
        const type = command.toUpperCase();
        const relative = command !== type;
        const at = (x: number, y: number): Point => (relative ? [current[0] + x, current[1] + y] : [x, y]);
        if (type === "Z") {
            length += distance(current, start);
            current = start;
            control = null;
            previousType = type;
            continue;
        }
        const values = (rest.match(numberPattern) ?? []).map(Number);
        const count = argumentCounts[type];
        for (let i = 0; i + count <= values.length; i += count) {
            const v = values.slice(i, i + count);
            let next: Point;
            let nextControl: Point | null = null;
            switch (type) {
                case "M":
                    next = at(v[0], v[1]);
                    if (i === 0) start = next;
                    else length += distance(current, next);
                    break;
                case "L":
                case "T": {
                    next = at(v[0], v[1]);
                    if (type === "T") {
                        const p1: Point = control && "QT".includes(previousType) ? reflect(control, current) : current;
                        length += quadraticLength(current, p1, next);
                        nextControl = p1;
                    } else length += distance(current, next);
                    break;
                }
                case "H":
                    next = [relative ? current[0] + v[0] : v[0], current[1]];
                    length += distance(current, next);
                    break;
                case "V":
                    next = [current[0], relative ? current[1] + v[0] : v[0]];
                    length += distance(current, next);
                    break;
                case "C":
                case "S": {
                    const p1 = type === "C" ? at(v[0], v[1]) : control && "CS".includes(previousType) ? reflect(control, current) : current;
                    const p2 = type === "C" ? at(v[2], v[3]) : at(v[0], v[1]);
                    next = type === "C" ? at(v[4], v[5]) : at(v[2], v[3]);
                    length += cubicLength(current, p1, p2, next);
                    nextControl = p2;
                    break;
                }
                case "Q": {
                    const p1 = at(v[0], v[1]);
                    next = at(v[2], v[3]);
                    length += quadraticLength(current, p1, next);
                    nextControl = p1;
                    break;
                }
                default:
                    next = at(v[5], v[6]);
                    length += arcLength(current, v, next);
            }
            current = next;
            control = nextControl;
            previousType = type;
        }
    }
    return length;
}

/** The length of a polyline's "x,y x,y …" points. */
export function polylineLength(points: string): number {
    const values = (points.match(numberPattern) ?? []).map(Number);
    let length = 0;
    for (let i = 2; i + 1 < values.length; i += 2) length += Math.hypot(values[i] - values[i - 2], values[i + 1] - values[i - 1]);
    return length;
}

/** The outline of a rectangle with corners of radius `radius`. */
export function roundedRectLength(width: number, height: number, radius: number): number {
    const r = Math.max(0, Math.min(radius, width / 2, height / 2));
    return 2 * (width + height) - 8 * r + 2 * Math.PI * r;
}

/** The dash that shows the first `share` (0..1) of a stroke `length` units long. */
export function shareDash(length: number, share: number): string {
    return `${num(Math.min(1, Math.max(0, share)) * length)} ${num(length + 1)}`;
}
