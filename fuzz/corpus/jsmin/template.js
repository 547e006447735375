const url = `http://example.com/${base}`; // a comment
const t = `it's ${ {a: '}'}.a } and ${`nested ${ x /* } */ / 2 }`} \` done`;
const r = `${ s.replace(/[`}]/g, "'") }`;
