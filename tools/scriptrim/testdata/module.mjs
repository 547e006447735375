// An ES module: imports, exports, top-level await and import.meta.
import { basename } from 'node:path';
import * as util from 'node:util';

export const version = `1.${2 + 1}.0`;

export default class Registry {
  #entries = new Map();
  add(key, value) {
    this.#entries.set(key, value);
    return this;
  }
  get size() { return this.#entries.size; }
  *[Symbol.iterator]() { yield* this.#entries; }
}

export function describe(registry) {
  return [...registry].map(([key, value]) => `${key} -> ${util.inspect(value)}`).join('\n');
}

const registry = new Registry().add('a', { b: [1, 2] }).add(`c/d`, 'it\'s');
const loaded = await Promise.resolve(registry.size);
console.log(describe(registry));
console.log(loaded, version, typeof import.meta.url, basename('/x/y.mjs'));
export { registry as shared, loaded };
