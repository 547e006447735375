// Template literals in the forms that a minifier must copy untouched.
'use strict';

const base = 'example.com';
const user = { name: "O'Brien", id: 7 };

// A "//" inside a template is no comment, nor is a "/*".
const url = `http://${base}/users/${user.id}`; // the address
const note = `/* not a comment */ and // not one either`;
console.log(url);
console.log(note);

// Quotes of every kind, and escaped backticks.
const quoted = `it's "${user.name}" and \`ticks\``;
console.log(quoted);

// Nested braces, strings, templates and comments inside substitutions.
const nested = `a${ { x: { y: '}' } }.x.y }b${ `inner ${ user.id * 2 } \`` }c`;
const commented = `${ user.id /* } ` */ + 1 }`;
const lineCommented = `${ user.id // } `
  + 2 }`;
const replaced = `${ 'a`b}c'.replace(/[`}]/g, '-') }`;
console.log(nested, commented, lineCommented, replaced);

// White space inside a template is part of its value.
const table = `
	<table>
		<tr><td>${user.name}</td>   <td>${user.id}</td></tr>
	</table>
`;
console.log(JSON.stringify(table));

// Tagged templates and String.raw see the raw text.
function tag(strings, ...values) {
  return strings.raw.map((part, i) => part + (i < values.length ? `[${values[i]}]` : '')).join('|');
}
console.log(tag`one ${1} two\n${2} three`);
console.log(String.raw`C:\temp\${base}`);

// A dollar sign without a brace is text; a division follows a template.
const price = `$5 and $ {not} ${'$'}{neither}`;
const half = `${10}` / 2;
console.log(price, half);
const lines = [`first`
, `second`];
console.log(lines.join(','));
