// Numbers as the pictures show them: fixed decimals, thousands grouped once
// a value is large, prefix and suffix around the digits and the minus sign in
// front of them all. Digits are built here, not by the locale of the machine.

const GROUPED_FROM = 10000;

export function formatNumber(value, { decimals = 0, prefix = '', suffix = '' } = {}) {
    const fixed = Math.abs(value).toFixed(decimals);
    const [whole, fraction] = fixed.split('.');
    const grouped = Math.abs(value) >= GROUPED_FROM ? whole.replace(/\B(?=(\d{3})+$)/g, ',') : whole;
    const negative = value < 0 && Number(fixed) !== 0;
    return `${negative ? '-' : ''}${prefix}${grouped}${fraction ? `.${fraction}` : ''}${suffix}`;
}

// The fewest decimals (at most three) that show a value as it was given.
export function ownDecimals(value) {
    for (let decimals = 0; decimals < 3; decimals += 1)
        if (Math.abs(Number(value.toFixed(decimals)) - value) < 1e-9) return decimals;
    return 3;
}

// A counter on its way from `from` to `to`; exactly `to` once done.
export function countedValue(from, to, progress) {
    return progress >= 1 ? to : from + (to - from) * Math.max(0, progress);
}
