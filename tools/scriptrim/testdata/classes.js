// Classes, arrow functions and the other forms of ES2015 and later.
'use strict';

class Shape {
  static #count = 0;
  #name;
  static {
    Shape.kind = 'shape';
  }
  constructor(name = 'shape') {
    this.#name = name;
    Shape.#count++;
  }
  get name() { return this.#name; }
  set name(value) { this.#name = String(value); }
  area() { return 0; }
  static count() { return Shape.#count; }
  toString() { return `${this.name}: ${this.area().toFixed(2)}`; }
}

class Circle extends Shape {
  constructor(radius) {
    super('circle');
    this.radius = radius;
  }
  area() { return Math.PI * this.radius ** 2; }
}

class Rectangle extends Shape {
  constructor({ width = 1, height = 1 } = {}) {
    super('rectangle');
    Object.assign(this, { width, height });
  }
  area() { return this.width * this.height; }
  *corners() {
    yield [0, 0];
    yield [this.width, 0];
    yield [this.width, this.height];
    yield [0, this.height];
  }
}

const shapes = [new Circle(1), new Rectangle({ width: 2, height: 3 }), new Rectangle()];
const areas = shapes.map(s => s.area()).filter(a => a > 1);
const byName = shapes.reduce((all, s) => ({ ...all, [s.name]: (all[s.name] ?? 0) + 1 }), {});
console.log(shapes.map(String).join('; '));
console.log(areas.length, JSON.stringify(byName), Shape.count(), Shape.kind);
console.log([...shapes[1].corners()].flat().join(' '));

const [first, , third = 'none', ...rest] = [1, 2, undefined, 4, 5];
const { radius, missing: { deep } = { deep: 'default' } } = shapes[0];
console.log(first, third, rest, radius, deep);

const counter = (() => {
  let n = 0;
  return { next: () => ++n, get value() { return n; } };
})();
counter.next();
counter.next();
console.log(counter.value, counter?.absent?.value, 1_000_000 + 10n.toString().length);

const words = new Map([['one', 1], ['two', 2]]);
for (const [word, number] of words) console.log(`${word}=${number}`);
const unique = new Set('mississippi');
console.log([...unique].join(''), Symbol('s').description);

const date = /(?<year>\d{4})-(?<month>\d\d)/u.exec('on 2024-05-01').groups;
const sticky = /a+/y;
console.log(date.year, date.month, sticky.test('aaa'), /x.y/s.test('x\ny'));

async function delayed(value) {
  await null;
  return value * 2;
}
const later = async () => [await delayed(2), await delayed(3)];
later().then(values => console.log('async', values.join(',')));

label: for (let i = 0; i < 3; i++) {
  for (let j = 0; j < 3; j++) {
    if (j === 1) continue label;
    if (i === 2) break label;
    console.log('pair', i, j);
  }
}
let x = 5;
x **= 2;
x ||= 0;
x &&= x - 1;
console.log(x, typeof x, void 0 ?? 'nullish', -x, - -x, +-x);
